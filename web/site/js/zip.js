// A zip archive of files stored as they are (no compression): how the page
// hands over several files in one download.
import {utf8} from './bytes.js';

const crc_table = Uint32Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++)
        c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
});

function crc32(bytes) {
    let crc = 0xffffffff;
    for (const byte of bytes)
        crc = crc_table[(crc ^ byte) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
}

/// The archive of files, [{name, bytes}], as parts of a Blob.
export function zip_parts(files, date = new Date()) {
    const time = (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1);
    const day = ((date.getFullYear() - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate();
    const parts = [];
    const central = [];
    let offset = 0;
    for (const {name, bytes} of files) {
        const name_bytes = utf8(name);
        const crc = crc32(bytes);
        // The fields both headers share, from the version needed on.
        const common = (view, at) => {
            view.setUint16(at, 20, true);
            view.setUint16(at + 2, 0x0800, true);  // the name is UTF-8
            view.setUint16(at + 4, 0, true);  // stored
            view.setUint16(at + 6, time, true);
            view.setUint16(at + 8, day, true);
            view.setUint32(at + 10, crc, true);
            view.setUint32(at + 14, bytes.length, true);
            view.setUint32(at + 18, bytes.length, true);
            view.setUint16(at + 22, name_bytes.length, true);
        };
        const local = new DataView(new ArrayBuffer(30));
        local.setUint32(0, 0x04034b50, true);
        common(local, 4);
        parts.push(local, name_bytes, bytes);
        const entry = new DataView(new ArrayBuffer(46));
        entry.setUint32(0, 0x02014b50, true);
        entry.setUint16(4, 20, true);
        common(entry, 6);
        entry.setUint32(42, offset, true);
        central.push(entry, name_bytes);
        offset += 30 + name_bytes.length + bytes.length;
    }
    const size = central.reduce((n, part) => n + part.byteLength, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, files.length, true);
    end.setUint16(10, files.length, true);
    end.setUint32(12, size, true);
    end.setUint32(16, offset, true);
    return [...parts, ...central, end];
}
