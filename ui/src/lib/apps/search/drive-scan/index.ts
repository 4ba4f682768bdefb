export { driveKeyOf, driveKeysAmong, OTHER_DRIVE } from './drive-key';
export { animateCounter, browserFrameClock, type FrameClock } from './counter-animation';
export {
	addDriveScanCount,
	animateDriveCount,
	initDriveScan,
	MAX_DRIVE_COLUMNS,
	stopDriveCountAnimations,
	type DriveCountAnimations,
	type DriveScanCounters,
	type DriveScanOptions
} from './drive-scan';
