// The few binary pieces the made files are written from: integers in either byte order, RIFF
// chunks, JPEG and JPEG 2000 marker segments, and a bit writer for entropy-coded data.

export const u16 = (n) => Buffer.from([n & 0xff, (n >> 8) & 0xff]);
export const be16 = (n) => Buffer.from([(n >> 8) & 0xff, n & 0xff]);
export const u32 = (n) => {
	const b = Buffer.alloc(4);
	b.writeUInt32LE(n >>> 0);
	return b;
};
export const be32 = (n) => {
	const b = Buffer.alloc(4);
	b.writeUInt32BE(n >>> 0);
	return b;
};

/** A RIFF chunk: its four-letter id, its size and its body, padded to an even length. */
export const riff = (id, body) => Buffer.concat([Buffer.from(id), u32(body.length), body, body.length % 2 ? Buffer.alloc(1) : Buffer.alloc(0)]);
/** A RIFF list of `kind` holding `items`. */
export const list = (kind, ...items) => riff('LIST', Buffer.concat([Buffer.from(kind), ...items]));

/** A marker segment of JPEG or JPEG 2000: the marker, the length of what follows with itself, and the body. */
export const markerSegment = (code, body) => Buffer.concat([Buffer.from([0xff, code]), be16(body.length + 2), Buffer.from(body)]);

/**
 * Writes bits most significant first, as JPEG's entropy-coded data holds them: a byte 0xFF is
 * followed by a 0x00, so no marker can be read into the data, and the last byte is padded with
 * ones.
 */
export class BitWriter {
	#bytes = [];
	#byte = 0;
	#filled = 0;

	write(value, count) {
		for (let bit = count - 1; bit >= 0; bit--) {
			this.#byte = (this.#byte << 1) | ((value >> bit) & 1);
			if (++this.#filled === 8) this.#flush();
		}
	}

	/** Pads the last byte with ones, as a restart marker or the end of the data needs. */
	align() {
		if (this.#filled > 0) this.write(0xff, 8 - this.#filled);
	}

	/** A marker between pieces of the data (a restart marker), after `align()`. */
	marker(code) {
		this.#bytes.push(0xff, code);
	}

	#flush() {
		this.#bytes.push(this.#byte);
		if (this.#byte === 0xff) this.#bytes.push(0);
		this.#byte = 0;
		this.#filled = 0;
	}

	finish() {
		this.align();
		return Buffer.from(this.#bytes);
	}
}
