// A run's lookup of the drive each path belongs to, as a type of its own: the search state keeps
// one for the run, and the drive scan, which makes it, reads that state, so neither names the
// other for it.

/** A drive key for each path a run reports, looked up among roots prepared once for the run. */
export type DriveKeyOf = (path: string) => string;
