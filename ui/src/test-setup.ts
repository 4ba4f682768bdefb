// A test waits for the event it needs (an element, a load), never for a fixed short time: the
// limits here only end a test that hangs, and leave room for a machine busy with other work.
import { configure } from '@testing-library/svelte';

configure({ asyncUtilTimeout: 60_000 });
