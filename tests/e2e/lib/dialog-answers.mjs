// Answers for the test executable's file dialogs. The program reads the answer file named by
// KELVO_E2E_DIALOG_ANSWERS when a file dialog opens: one JSON answer, taken and removed. Without
// the file the real GTK dialog opens. Import this module before starting the program, so that
// the variable is set in the environment the program inherits.
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const folder = mkdtempSync(join(tmpdir(), 'kelvo-dialog-answers-'));
const answerFile = join(folder, 'answer.json');
process.env.KELVO_E2E_DIALOG_ANSWERS = answerFile;
process.once('exit', () => rmSync(folder, { recursive: true, force: true }));

/** The next file dialog answers with `value`: null (cancelled), a path or a list of paths. */
export function answerNextFileDialog(value) {
	writeFileSync(answerFile, JSON.stringify(value));
}

/** Whether a dialog has taken the answer that was left for it. */
export function dialogAnswerTaken() {
	return !existsSync(answerFile);
}

/** Removes an answer that no dialog took, so the next dialog is the real one. */
export function forgetDialogAnswer() {
	rmSync(answerFile, { force: true });
}
