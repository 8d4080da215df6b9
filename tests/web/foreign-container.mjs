// A container written from docs/container.md alone, as another program would write one:
// its own ZIP writer (stored and deflated members, a data descriptor, an archive comment),
// its own header and table; nothing of Quobel's code.
import {deflateRawSync, crc32 as zlibCrc32} from 'node:zlib';

function adler32(buf) {
  let a = 1, b = 0;
  for (const x of buf) { a = (a + x) % 65521; b = (b + a) % 65521; }
  return ((b * 65536 + a) >>> 0).toString(16).toUpperCase().padStart(8, '0');
}
function scramble(buf) {
  let k = 7129;
  const out = Buffer.alloc(buf.length);
  for (let i = 0; i < buf.length; i++) {
    out[i] = buf[i] ^ (k >> 8);
    k = ((k + out[i]) * 46918 + 83181) % 65536;
  }
  return out;
}
function crc32(buf) {
  if (zlibCrc32) return zlibCrc32(buf) >>> 0;
  let c = -1;
  for (const x of buf) { c ^= x; for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1; }
  return (c ^ -1) >>> 0;
}

// One archive of one member named "...hs4tda.".
function archive(data, {stored = false, descriptor = false, comment = ''} = {}) {
  const name = Buffer.from('...hs4tda.');
  const packed = stored ? data : deflateRawSync(data, {level: 6});
  const crc = crc32(data);
  const local = Buffer.alloc(30);
  local.writeUInt32LE(0x04034b50, 0);
  local.writeUInt16LE(20, 4);
  local.writeUInt16LE(descriptor ? 8 : 0, 6);
  local.writeUInt16LE(stored ? 0 : 8, 8);
  local.writeUInt32LE(descriptor ? 0 : crc, 14);
  local.writeUInt32LE(descriptor ? 0 : packed.length, 18);
  local.writeUInt32LE(descriptor ? 0 : data.length, 22);
  local.writeUInt16LE(name.length, 26);
  const desc = Buffer.alloc(descriptor ? 16 : 0);
  if (descriptor) {
    desc.writeUInt32LE(0x08074b50, 0);
    desc.writeUInt32LE(crc, 4);
    desc.writeUInt32LE(packed.length, 8);
    desc.writeUInt32LE(data.length, 12);
  }
  const central = Buffer.alloc(46);
  central.writeUInt32LE(0x02014b50, 0);
  central.writeUInt16LE(20, 4);
  central.writeUInt16LE(20, 6);
  central.writeUInt16LE(descriptor ? 8 : 0, 8);
  central.writeUInt16LE(stored ? 0 : 8, 10);
  central.writeUInt32LE(crc, 16);
  central.writeUInt32LE(packed.length, 20);
  central.writeUInt32LE(data.length, 24);
  central.writeUInt16LE(name.length, 28);
  const cdOffset = 30 + name.length + packed.length + desc.length;
  const c = Buffer.from(comment);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(1, 8);
  end.writeUInt16LE(1, 10);
  end.writeUInt32LE(46 + name.length, 12);
  end.writeUInt32LE(cdOffset, 16);
  end.writeUInt16LE(c.length, 20);
  return Buffer.concat([local, name, packed, desc, central, name, end, c]);
}

// files: [{name, data, ...archive options}], entry 1 first (the brand-mark slot).
export function foreignContainer(files, options = {}) {
  const field = (v, w) => String(v).padStart(w, ' ');
  let block = field(options.tag || 'ABCD', 4) + field(2, 2) + ' '.repeat(263) + field(options.language ?? 0, 2) +
    '0' + '2' + '0' + '1' + field(750, 4) + field(540, 4) + '1' + '0' + '0' + '0' + '0' + '0' + '0' +
    (options.fullTextSearch ?? '1') + field('', 20) + '0' + '0' + '1' + '0' +
    (options.password ? '1' : '0') + field(options.password || '', 20) + '0' + field('', 20) + '0' + '12345678' + '0';
  if (block.length !== 367) throw new Error(`settings block of ${block.length} characters`);
  const scrambled = scramble(Buffer.from(block, 'latin1'));
  const entries = files.map(f => archive(Buffer.isBuffer(f.data) ? f.data : Buffer.from(f.data, 'latin1'), f));
  let offset = 402;
  let table = '';
  for (let i = 0; i < entries.length; i++) {
    table += `${offset}|${files[i].name}|${adler32(entries[i])}|`;
    offset += entries[i].length;
  }
  table += `${offset}|STOP|00000000|`;
  const scrambledTable = scramble(Buffer.from(table, 'latin1'));
  const tableBytes = Buffer.concat([scrambledTable, Buffer.from(adler32(scrambledTable))]);
  const total = offset + tableBytes.length;
  const header = Buffer.concat([Buffer.from('*M2E*4A' + String(offset).padStart(10, '0') + String(total).padStart(10, '0')),
    scrambled, Buffer.from(adler32(scrambled))]);
  return Buffer.concat([header, ...entries, tableBytes]);
}
