// The web reader: shows a book whose container follows this page in the same file.
// The container's bytes are read from the document text of the element "qbk-data" while the
// browser is still parsing it, so the first page shows before the whole file is read.
(function () {
  'use strict';

  var BOOK = QBK_BOOK, TEXTS = QBK_TEXTS;
  // Milliseconds from the page's start to each step, for the benchmark and the curious.
  var marks = {script: Math.round(performance.now())};
  function mark(name) { if (!(name in marks)) marks[name] = Math.round(performance.now()); }
  var BOOK_URL = location.href.split(/[?#]/)[0];
  var MAGIC = '*M2E' + '*4A';
  var HEADER_SIZE = 402;
  var $ = function (id) { return document.getElementById(id); };

  // ---- Texts -----------------------------------------------------------------------
  var lang = 0;
  function text(id) {
    var row = TEXTS[id] || [id];
    return String(row[lang] || row[0]).replace(/&(.)/g, '$1');
  }
  // A count with its noun, one or many by the language's rule (French: 0 and 1 singular;
  // Icelandic: every number ending in 1 but 11), as the program's reader counts.
  function countText(one, many, n) {
    var singular = n === 1;
    if (lang === 4) singular = n <= 1;
    if (lang === 10) singular = n % 10 === 1 && n % 100 !== 11;
    return text(singular ? one : many).replace('%1', String(n));
  }

  // ---- Bytes from the document text ----------------------------------------------
  // windows-1252 as browsers decode it: every byte has its own character.
  var HIGH = [0x20AC, 0x81, 0x201A, 0x192, 0x201E, 0x2026, 0x2020, 0x2021, 0x2C6, 0x2030, 0x160,
    0x2039, 0x152, 0x8D, 0x17D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x2DC, 0x2122, 0x161, 0x203A, 0x153, 0x9D, 0x17E, 0x178];
  var BYTE_OF = new Int16Array(65536).fill(-1);
  for (var b = 0; b < 256; b++) BYTE_OF[b] = b;
  for (var i = 0; i < 32; i++) BYTE_OF[0x80 + i] = -1;
  for (i = 0; i < 32; i++) BYTE_OF[HIGH[i]] = 0x80 + i;
  BYTE_OF[0xFFFD] = 0;  // the parser's stand-in for NUL

  // The CR list: positions of the CR bytes (from the container's start), and whether an LF
  // followed (the parser made the pair one LF).
  var crPos = [], crLf = [], crlfBefore = [0];
  (function decodeCrs(list) {
    var alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
    var value = new Int8Array(128).fill(-1);
    for (var k = 0; k < 64; k++) value[alphabet.charCodeAt(k)] = k;
    var v = 0, d = 0, scale = 1;
    for (var j = 0; j < list.length; j++) {
      var g = value[list.charCodeAt(j) & 127];
      if (g < 0) throw new Error('CR list');
      d += (g & 31) * scale;
      scale *= 32;
      if (!(g & 32)) {
        v += d;
        crPos.push(Math.floor(v / 2));
        crLf.push(v % 2);
        crlfBefore.push(crlfBefore[crlfBefore.length - 1] + v % 2);
        d = 0;
        scale = 1;
      }
    }
  })(BOOK.cr + BOOK.tcr);

  // Number of CRs before byte position p.
  function crsBefore(p) {
    var lo = 0, hi = crPos.length;
    while (lo < hi) { var mid = (lo + hi) >> 1; if (crPos[mid] < p) lo = mid + 1; else hi = mid; }
    return lo;
  }
  function textIndex(p) { return p - crlfBefore[crsBefore(p)]; }

  // The data element's text as the parser adds it (one growing node, or many in WebKit).
  var data = { nodes: [], starts: [], length: 0, done: false, waiting: [] };
  function pollData() {
    var el = $('qbk-data');
    var complete = document.readyState !== 'loading';
    if (el) {
      var kids = el.childNodes;
      for (var k = Math.max(0, data.nodes.length - 1); k < kids.length; k++) {
        data.nodes[k] = kids[k];
        data.starts[k] = k ? data.starts[k - 1] + data.nodes[k - 1].length : 0;
      }
      var n = data.nodes.length;
      data.length = n ? data.starts[n - 1] + data.nodes[n - 1].length : 0;
    }
    data.done = complete;
    if (complete) mark('parsed');
    data.waiting = data.waiting.filter(function (w) {
      if (w.end <= data.length) { w.resolve(); return false; }
      if (complete) { w.reject(new Error(el ? 'The book ends too early (' + data.length + ' characters read).' : 'The book holds no container.')); return false; }
      return true;
    });
    if (!complete) setTimeout(pollData, 25);
    else if (data.onDone) { var f = data.onDone; data.onDone = null; f(); }
  }
  function textAvailable(end) {
    if (end <= data.length) return Promise.resolve();
    return new Promise(function (resolve, reject) { data.waiting.push({end: end, resolve: resolve, reject: reject}); });
  }
  function readText(t0, t1) {
    var parts = [];
    for (var k = 0; k < data.nodes.length && t0 < t1; k++) {
      var s = data.starts[k], len = data.nodes[k].length;
      if (t0 >= s + len) continue;
      var take = Math.min(t1, s + len) - t0;
      parts.push(data.nodes[k].data.substr(t0 - s, take));
      t0 += take;
    }
    return parts.join('');
  }

  // The container's bytes [p0, p1), once the parser has come that far.
  function bytes(p0, p1) {
    var t0 = textIndex(p0), t1 = textIndex(p1);
    return textAvailable(t1).then(function () {
      var s = readText(t0, t1), out = new Uint8Array(p1 - p0), o = 0, k = crsBefore(p0);
      for (var j = 0; j < s.length && o < out.length; j++) {
        var c = s.charCodeAt(j);
        if (c === 10 && k < crPos.length && crPos[k] === p0 + o) {
          out[o++] = 13;
          if (crLf[k] && o < out.length) out[o++] = 10;
          k++;
          continue;
        }
        var v = BYTE_OF[c];
        if (v < 0) throw new Error('The book was not read as windows-1252; it may have been changed.');
        out[o++] = v;
      }
      if (o !== out.length) throw new Error('Bytes ' + p0 + ' to ' + p1 + ' of the book are damaged.');
      return out;
    });
  }

  // ---- The container -----------------------------------------------------------------
  function latin(u8, from, to) {
    var s = '';
    for (var j = from; j < to; j += 8192) s += String.fromCharCode.apply(null, u8.subarray(j, Math.min(to, j + 8192)));
    return s;
  }
  function adler32(u8) {
    var a = 1, b2 = 0;
    for (var j = 0; j < u8.length;) {
      var end = Math.min(u8.length, j + 3800);
      for (; j < end; j++) { a += u8[j]; b2 += a; }
      a %= 65521; b2 %= 65521;
    }
    return ((b2 * 65536 + a) >>> 0).toString(16).toUpperCase().padStart(8, '0');
  }
  var CRC_TABLE = (function () {
    var t = new Int32Array(256);
    for (var n = 0; n < 256; n++) { var c = n; for (var k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1; t[n] = c; }
    return t;
  })();
  function crc32(u8) {
    var c = -1;
    for (var j = 0; j < u8.length; j++) c = CRC_TABLE[(c ^ u8[j]) & 255] ^ (c >>> 8);
    return (c ^ -1) >>> 0;
  }
  function unscramble(u8) {
    var k = 7129, out = new Uint8Array(u8.length);
    for (var j = 0; j < u8.length; j++) {
      out[j] = u8[j] ^ (k >> 8);
      k = (((k + u8[j]) * 46918 + 83181) >>> 0) % 65536;
    }
    return out;
  }
  var cp1252 = new TextDecoder('windows-1252');

  var BASE = parseInt(BOOK.base, 10);
  // The table as the page carries it, offsets from the container's start.
  var rows = parseTable(BOOK.table, 0);
  function parseTable(t, shift) {
    var cells = t.split('|'), list = [];
    if (cells.length < 4 || cells.pop() !== '' || cells.length % 3) throw new Error('The file table is malformed.');
    for (var j = 0; j < cells.length; j += 3) {
      if (!/^\d{1,19}$/.test(cells[j]) || !/^[0-9A-F]{8}$/.test(cells[j + 2])) throw new Error('Row ' + (j / 3 + 1) + ' of the file table is malformed.');
      list.push({offset: Number(cells[j]) - shift, name: cells[j + 1], sum: cells[j + 2]});
    }
    var end = list[list.length - 1];
    if (end.name !== 'STOP' || end.sum !== '00000000') throw new Error('The file table has no end row.');
    if (list.length < 3) throw new Error('The book has no start page.');
    if (list[0].offset !== HEADER_SIZE) throw new Error('The first entry does not follow the header.');
    for (j = 1; j < list.length; j++) if (!(list[j].offset > list[j - 1].offset)) throw new Error('The offsets of entries ' + j + ' and ' + (j + 1) + ' do not rise.');
    return list;
  }
  var entryCount = rows.length - 1;

  var settings = null;
  function readHeader() {
    return bytes(0, HEADER_SIZE).then(function (h) {
      if (latin(h, 0, 7) !== MAGIC) throw new Error('The container header is missing.');
      var block = h.subarray(27, 394);
      if (adler32(block) !== latin(h, 394, 402)) throw new Error('The header checksum does not match.');
      var plain = latin(unscramble(block), 0, 367);
      var f = function (at, width) { return plain.substr(at, width); };
      var t = function (at, width) { return f(at, width).trim(); };
      settings = {
        startEntry: parseInt(t(4, 2), 10) || 2, language: parseInt(t(269, 2), 10) || 0,
        languageMenu: on('LanguageMenu', f(271, 1)), menuBar: on('MenuBar', f(284, 1)),
        navBar: on('NavBar', f(285, 1)), statusBar: on('StatusBar', f(286, 1)),
        noCopy: on('NoCopy', f(287, 1)), noPrint: on('NoPrint', f(288, 1)), noSearch: on('NoSearch', f(289, 1)),
        fullTextSearch: on('FullTextSearch', f(290, 1)), searchTarget: t(291, 20),
        noExternalLinks: on('NoExternalLinks', f(311, 1)), noSaveImage: on('NoSaveImage', f(313, 1)),
        startPasswordOn: on('StartPasswordOn', f(315, 1)), startPassword: decodeField(plain, 316, 20),
        endPasswordOn: on('EndPasswordOn', f(336, 1)), endPassword: decodeField(plain, 337, 20),
        openWithoutAsking: on('OpenWithoutAsking', f(366, 1))
      };
      if (settings.language < 0 || settings.language > 11) settings.language = 0;
      if (!/^\d{10}$/.test(latin(h, 7, 17)) || !/^\d{10}$/.test(latin(h, 17, 27))) throw new Error('The header\'s size fields are not numbers.');
      if (Number(latin(h, 7, 17)) !== BASE + rows[rows.length - 1].offset) throw new Error('The header\'s table offset does not match the file table.');
      return settings;
    });
  }
  // Whether a stored switch is on: the value that turns it on and what any other value means
  // come with the page, from the program's one table of them.
  function on(field, value) {
    var rule = QBK_SWITCHES[field], v = value.trim();
    return v === '0' || v === '1' ? v === rule[0] : rule[1];
  }
  function decodeField(plain, at, width) {
    var raw = plain.substr(at, width), u8 = new Uint8Array(raw.length);
    for (var j = 0; j < raw.length; j++) u8[j] = raw.charCodeAt(j);
    return cp1252.decode(u8).trim();
  }

  // Once the whole file is read: the header's size, the real file table and the page's copy.
  function verifyWhole() {
    var tableAt = rows[rows.length - 1].offset;
    var total = data.length + crlfBefore[crlfBefore.length - 1];
    return bytes(0, HEADER_SIZE).then(function (h) {
      if (Number(latin(h, 17, 27)) !== BASE + total) throw new Error('The book is ' + (BASE + total) + ' bytes long, but its header says ' + Number(latin(h, 17, 27)) + '.');
      if (total - tableAt < 8 + 4) throw new Error('The file table is missing.');
      return bytes(tableAt, total);
    }).then(function (t) {
      var scrambled = t.subarray(0, t.length - 8);
      if (adler32(scrambled) !== latin(t, t.length - 8, t.length)) throw new Error('The file table checksum does not match.');
      var real = parseTable(cp1252.decode(unscramble(scrambled)), BASE);
      if (real.length !== rows.length) throw new Error('The file table does not match the book\'s index.');
      for (var j = 0; j < rows.length; j++) {
        if (real[j].offset !== rows[j].offset || real[j].sum !== rows[j].sum || real[j].name !== rows[j].name)
          throw new Error('Entry ' + (j + 1) + ' of the file table does not match the book\'s index.');
      }
    });
  }

  // ---- Entries -----------------------------------------------------------------------
  var MAX_MEMBER = 512 * 1024 * 1024;
  // The index carries names as their windows-1252 characters.
  function entryName(n) { return rows[n - 1].name; }
  function extension(n) { var m = /\.([^.\\\/]*)$/.exec(rows[n - 1].name); return m ? m[1].toUpperCase() : ''; }
  function isPage(n) { var e = extension(n); return e === 'HTM' || e === 'HTML'; }
  var MIME = {HTM: 'text/html', HTML: 'text/html', CSS: 'text/css', GIF: 'image/gif', JPG: 'image/jpeg',
    JPEG: 'image/jpeg', BMP: 'image/bmp', PNG: 'image/png', SVG: 'image/svg+xml', ICO: 'image/x-icon',
    WEBP: 'image/webp', JS: 'text/javascript', WAV: 'audio/wav', MID: 'audio/midi', MIDI: 'audio/midi',
    MP3: 'audio/mpeg', MP4: 'video/mp4', PDF: 'application/pdf', TXT: 'text/plain', XML: 'text/xml'};
  function mimeOf(n) { return MIME[extension(n)] || 'application/octet-stream'; }
  var IMAGES = {GIF: 1, JPG: 1, JPEG: 1, BMP: 1, PNG: 1, SVG: 1, ICO: 1, WEBP: 1};

  function checkEntry(n) {
    if (!(n >= 1 && n <= entryCount)) return Promise.reject(new Error(text('NotFound') + ' (?' + n + ')'));
    return null;
  }
  // Unpacked entries of the pages shown lately, up to a bound; the search index reads every
  // page once and keeps none.
  var members = new Map(), membersBytes = 0, MEMBERS_BOUND = 32 * 1024 * 1024;
  function member(n, keep) {
    var bad = checkEntry(n);
    if (bad) return bad;
    var cached = members.get(n);
    if (cached) {
      members.delete(n);
      members.set(n, cached);
      return cached.promise;
    }
    var p = bytes(rows[n - 1].offset, rows[n].offset).then(function (zip) {
      if (adler32(zip) !== rows[n - 1].sum) throw damage('Entry ' + n + ' (' + entryName(n) + ') is damaged: its checksum does not match.');
      return unzipOne(zip, n);
    }).catch(function (e) {
      e.damaged = true;
      throw e;
    });
    if (keep === false) return p;
    var slot = {promise: p, size: 0};
    members.set(n, slot);
    p.then(function (m) {
      if (members.get(n) !== slot) return;
      slot.size = m.length;
      membersBytes += m.length;
      for (var it = members.keys(); membersBytes > MEMBERS_BOUND;) {
        var oldest = it.next().value;
        if (oldest === undefined) break;
        membersBytes -= members.get(oldest).size;
        members.delete(oldest);
      }
    }, function () { if (members.get(n) === slot) members.delete(n); });
    return p;
  }
  function damage(msg) { var e = new Error(msg); e.damaged = true; return e; }
  function u16(z, at) { return z[at] | z[at + 1] << 8; }
  function u32(z, at) { return (z[at] | z[at + 1] << 8 | z[at + 2] << 16) + z[at + 3] * 16777216; }
  function unzipOne(z, n) {
    var fail = function (why) { throw new Error('Entry ' + n + ' (' + entryName(n) + ') is no sound archive: ' + why + '.'); };
    var eocd = -1;
    for (var j = z.length - 22; j >= 0 && j >= z.length - 22 - 65535; j--) {
      if (u32(z, j) === 0x06054b50 && j + 22 + u16(z, j + 20) === z.length) { eocd = j; break; }
    }
    if (eocd < 0) fail('no end record');
    if (u16(z, eocd + 8) !== 1 || u16(z, eocd + 10) !== 1) fail('it must hold exactly one member');
    var cd = u32(z, eocd + 16);
    if (cd + 46 > eocd || u32(z, cd) !== 0x02014b50) fail('no central directory');
    var method = u16(z, cd + 10), crc = u32(z, cd + 16), csize = u32(z, cd + 20), usize = u32(z, cd + 24);
    var local = u32(z, cd + 42);
    if (local + 30 > z.length || u32(z, local) !== 0x04034b50) fail('no local header');
    var start = local + 30 + u16(z, local + 26) + u16(z, local + 28);
    if (start + csize > z.length) fail('the member runs past the archive');
    if (usize > MAX_MEMBER) fail('the member is too large');
    var packed = z.subarray(start, start + csize);
    var done = function (out) {
      if (out.length !== usize) fail('the member has the wrong size');
      if (crc32(out) !== crc) fail('the member\'s CRC does not match');
      return out;
    };
    if (method === 0) return done(packed.slice());
    if (method !== 8) fail('unknown compression method ' + method);
    return inflate(packed, usize).then(done);
  }
  function inflate(packed, limit) {
    // Written straight into the stream: Firefox runs a Blob's stream only once the page has
    // been read whole.
    var ds = new DecompressionStream('deflate-raw'), writer = ds.writable.getWriter();
    writer.write(packed).catch(function () {});
    writer.close().catch(function () {});
    var reader = ds.readable.getReader();
    var out = new Uint8Array(limit), o = 0;
    function next() {
      return reader.read().then(function (r) {
        if (r.done) return out.subarray(0, o);
        if (o + r.value.length > limit) { reader.cancel(); throw new Error('A member unpacks to more than its archive says.'); }
        out.set(r.value, o);
        o += r.value.length;
        return next();
      });
    }
    return next();
  }

  // ---- Rewriting pages and style sheets ---------------------------------------------
  // The crawl rewrote every followed reference as "?n" or "?n#fragment".
  var REF = /^\s*\?(\d+)(#[^]*)?\s*$/;
  var blobs = new Map();
  function blobUrl(n, cssDepth) {
    var bad = checkEntry(n);
    if (bad) return bad;
    if (blobs.has(n)) return blobs.get(n);
    var p = member(n).then(function (m) {
      if (extension(n) === 'CSS' && (cssDepth || 0) < 8) {
        return rewriteCss(latin(m, 0, m.length), (cssDepth || 0) + 1).then(function (css) {
          return URL.createObjectURL(new Blob([Uint8Array.from(css, function (c) { return c.charCodeAt(0); })], {type: 'text/css'}));
        });
      }
      return URL.createObjectURL(new Blob([m], {type: mimeOf(n)}));
    });
    blobs.set(n, p);
    p.catch(function () { blobs.delete(n); });
    return p;
  }
  var CSS_REF = /(url\(\s*(["']?))\?(\d+)(#[^"')]*)?(\2\s*\))|(@import\s+(["']))\?(\d+)(#[^"']*)?(\7)/gi;
  function cssRefs(css, into) {
    css.replace(CSS_REF, function (all, a, q, n1, f1, z, b2, q2, n2) { into.add(+(n1 || n2)); return all; });
  }
  function applyCss(css, urls) {
    return css.replace(CSS_REF, function (all, a, q, n1, f1, z, b2, q2, n2, f2, z2) {
      var n = +(n1 || n2), u = urls.get(n);
      if (!u) return all;
      return n1 ? a + u + (f1 || '') + z : b2 + u + (f2 || '') + z2;
    });
  }
  function resolveAll(set, depth) {
    var urls = new Map();
    return Promise.all(Array.from(set).map(function (n) {
      return blobUrl(n, depth).then(function (u) { urls.set(n, u); }, function () {});
    })).then(function () { return urls; });
  }
  function rewriteCss(css, depth) {
    var refs = new Set();
    cssRefs(css, refs);
    return resolveAll(refs, depth).then(function (urls) { return applyCss(css, urls); });
  }

  // Tags, with the elements whose content is not markup taken whole.
  var MARKUP = /<!--[^]*?-->|<(script|style|textarea|title|xmp)\b((?:[^>"']|"[^"]*"|'[^']*')*)>([^]*?)<\/\1\s*>|<([a-zA-Z][\w:.-]*)((?:[^>"']|"[^"]*"|'[^']*')*)>/gi;
  var ATTR = /(\s+)([^\s=>\/"']+)(?:(\s*=\s*)("[^"]*"|'[^']*'|[^\s>"']+))?/g;
  var RESOURCE_ATTRS = {src: 1, background: 1, lowsrc: 1, dynsrc: 1, poster: 1, data: 1, codebase: 0};
  function unquote(v) { return /^["']/.test(v) ? v.slice(1, -1) : v; }
  function refOf(v) { var m = REF.exec(unquote(v).replace(/&amp;/g, '&')); return m ? {n: +m[1], frag: m[2] || ''} : null; }
  function attrKind(tag, name) {
    if (name === 'style') return 'style';
    if ((tag === 'frame' || tag === 'iframe') && name === 'src') return 'frame';
    if (tag === 'link' && name === 'href') return 'resource';
    if (tag === 'base' && name === 'href') return 'base';
    if (RESOURCE_ATTRS[name]) return 'resource';
    return '';
  }
  function eachAttr(attrs, fn) {
    return attrs.replace(ATTR, function (all, sp, name, eq, value) { return fn(all, sp, name.toLowerCase(), eq, value) || all; });
  }
  function scanPage(html, refs) {
    html.replace(MARKUP, function (all, rawTag, rawAttrs, body, tag, attrs) {
      if (rawTag) {
        if (rawTag.toLowerCase() === 'style') cssRefs(body, refs);
        attrs = rawAttrs; tag = rawTag;
      }
      if (!tag) return all;
      tag = tag.toLowerCase();
      eachAttr(attrs || '', function (a, sp, name, eq, value) {
        if (!value) return;
        var kind = attrKind(tag, name);
        if (kind === 'style') cssRefs(unquote(value), refs);
        else if (kind === 'resource') { var r = refOf(value); if (r) refs.add(r.n); }
      });
      return all;
    });
  }
  function quoteAttr(v) { return '"' + String(v).replace(/&/g, '&amp;').replace(/"/g, '&quot;') + '"'; }
  function applyPage(html, urls) {
    return html.replace(MARKUP, function (all, rawTag, rawAttrs, body, tag, attrs) {
      if (all.charAt(1) === '!') return all;
      var isRaw = !!rawTag;
      tag = (rawTag || tag).toLowerCase();
      var refresh = null;
      var newAttrs = eachAttr((isRaw ? rawAttrs : attrs) || '', function (a, sp, name, eq, value) {
        if (!value) return;
        var kind = attrKind(tag, name), r;
        if (kind === 'style') return sp + name + eq + quoteAttr(applyCss(unquote(value), urls));
        if (kind === 'resource' && (r = refOf(value)) && urls.has(r.n)) return sp + name + eq + quoteAttr(urls.get(r.n) + r.frag);
        if (kind === 'frame' && (r = refOf(value))) return sp + 'src="about:blank" data-qbk-src=' + quoteAttr(r.n + r.frag);
        if (kind === 'base') return sp + 'data-qbk-base' + eq + value;
        if (tag === 'meta' && name === 'http-equiv' && /^\s*["']?\s*refresh/i.test(value)) { refresh = true; return sp + 'data-qbk-http-equiv' + eq + value; }
      });
      if (refresh) newAttrs = newAttrs.replace(/(\s)content(\s*=)/i, '$1data-qbk-refresh$2');
      if (!isRaw) return '<' + all.slice(1, 1 + tag.length) + newAttrs + '>';
      var open = '<' + all.slice(1, 1 + tag.length) + newAttrs + '>';
      var close = all.slice(all.lastIndexOf('</'));
      return open + (tag === 'style' ? applyCss(body, urls) : body) + close;
    });
  }
  // The page's text, decoded as the browser would: a byte-order mark, then a declared
  // character set in its first 1024 bytes, else windows-1252.
  function decodePage(m) {
    var label = 'windows-1252';
    if (m[0] === 0xEF && m[1] === 0xBB && m[2] === 0xBF) label = 'utf-8';
    else if (m[0] === 0xFF && m[1] === 0xFE) label = 'utf-16le';
    else if (m[0] === 0xFE && m[1] === 0xFF) label = 'utf-16be';
    else {
      var head = latin(m, 0, Math.min(m.length, 1024));
      var d = /<meta[^>]+charset\s*=\s*["']?\s*([\w.:-]+)/i.exec(head);
      if (d) label = d[1];
    }
    try { return new TextDecoder(label).decode(m); } catch (e) { return cp1252.decode(m); }
  }
  function preparePage(n) {
    return member(n).then(function (m) {
      var html = decodePage(m), refs = new Set();
      scanPage(html, refs);
      return resolveAll(refs, 0).then(function (urls) { return applyPage(html, urls); });
    });
  }

  // ---- Showing entries ----------------------------------------------------------------
  var view = null, current = {n: 0, frag: ''}, histIndex = 0, histMax = 0;
  function escapeHtml(s) { return String(s).replace(/[&<>"]/g, function (c) { return {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;'}[c]; }); }

  // Writes html into the frame element's document (a new iframe for the main view) and
  // attaches the reader's handlers before the page's own scripts run.
  function writeInto(frameEl, html, frag) {
    if (frameEl === view) {
      var fresh = document.createElement('iframe');
      fresh.id = 'qbk-view';
      fresh.name = 'qbk-view';
      fresh.title = view.title;
      view.replaceWith(fresh);
      view = frameEl = fresh;
    }
    var doc = frameEl.contentDocument;
    if (!doc) return;
    doc.open();
    attach(frameEl.contentWindow, frameEl, frag);
    doc.write(html);
    doc.close();
    if (frameEl === view) {
      mark('written');
      requestAnimationFrame(function () { requestAnimationFrame(function () { mark('firstPaint'); }); });
    }
  }
  function show(frameEl, n, frag) {
    frameEl = frameEl || view;
    var bad = checkEntry(n);
    if (bad) return bad.catch(status);
    if (isPage(n)) {
      return preparePage(n).then(function (html) {
        if (frameEl === view) { current = {n: n, frag: frag}; }
        writeInto(frameEl, html, frag);
      }).catch(entryFailed);
    }
    if (IMAGES[extension(n)]) {
      return blobUrl(n).then(function (u) {
        if (frameEl === view) current = {n: n, frag: frag};
        writeInto(frameEl, '<!DOCTYPE html><html><head><title>' + escapeHtml(entryName(n)) + '</title></head><body style="margin:0"><img src="' + u + '" alt=""></body></html>', '');
      }).catch(entryFailed);
    }
    return offerFile(n);
  }
  function go(n, frag, how) {
    n = +n;
    frag = frag || '';
    if (checkEntry(n)) return show(view, n, frag);
    if (isPage(n) || IMAGES[extension(n)]) {
      if (how !== 'pop') {
        var state = {qbk: n, frag: frag, i: how === 'replace' ? histIndex : histIndex + 1};
        try {
          history[how === 'replace' ? 'replaceState' : 'pushState'](state, '', '?' + n + frag);
        } catch (e) {
          history[how === 'replace' ? 'replaceState' : 'pushState'](state, '');
        }
        histIndex = state.i;
        histMax = how === 'replace' ? Math.max(histMax, histIndex) : histIndex;
      }
      updateButtons();
    }
    return show(view, n, frag);
  }
  function updateButtons() {
    $('qbk-back').disabled = histIndex <= 0;
    $('qbk-forward').disabled = histIndex >= histMax;
  }
  window.addEventListener('popstate', function (e) {
    var s = e.state;
    if (!s || !s.qbk) return;
    histIndex = s.i || 0;
    updateButtons();
    show(view, s.qbk, s.frag || '');
  });

  function offerFile(n) {
    var name = entryName(n);
    if (!settings.openWithoutAsking && !window.confirm(text('OpenExtra').replace('%1', name))) return Promise.resolve();
    return blobUrl(n).then(function (u) {
      var a = document.createElement('a');
      a.href = u;
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
    }).catch(entryFailed);
  }

  // Where a link with this target opens: the main view, or a frame of its pages.
  function frameNamed(doc, name) {
    var frames = doc ? doc.querySelectorAll('frame, iframe') : [];
    for (var k = 0; k < frames.length; k++) {
      if (frames[k].name === name) return frames[k];
      var inner = null;
      try { inner = frameNamed(frames[k].contentDocument, name); } catch (e) {}
      if (inner) return inner;
    }
    return null;
  }
  function targetFrame(win, frameEl, target) {
    if (!target || target === '_self') return frameEl;
    if (target === '_top' || target === '_blank') return view;
    if (target === '_parent') {
      var p = win.parent;
      return (p && p.frameElement && p !== window) ? p.frameElement : view;
    }
    return (view && frameNamed(view.contentDocument, target)) || view;
  }
  function navigate(frameEl, n, frag) {
    if (frameEl === view) return go(n, frag);
    return show(frameEl, n, frag);
  }
  function bookRef(url) {
    if (url.split(/[?#]/)[0] !== BOOK_URL) return null;
    var m = /^\?(\d+)$/.exec(url.replace(/#[^]*$/, '').slice(BOOK_URL.length));
    return m ? {n: +m[1], frag: (/#[^]*$/.exec(url) || [''])[0]} : null;
  }

  // The reader's handlers in a document of the book: links, forms, refresh, frames,
  // restrictions, the status line.
  function attach(win, frameEl, frag) {
    var doc = win.document;
    win.addEventListener('click', function (e) {
      if (e.defaultPrevented || e.button) return;
      var a = e.target && e.target.closest ? e.target.closest('a[href], area[href]') : null;
      if (!a) return;
      var url = a.href, ref = bookRef(url);
      if (ref) {
        e.preventDefault();
        navigate(targetFrame(win, frameEl, a.target || baseTarget(doc)), ref.n, ref.frag);
      } else if (/^(https?|ftp|mailto|news|tel|sms):/i.test(url)) {
        e.preventDefault();
        if (settings.noExternalLinks) status(url);
        else window.open(url, '_blank', 'noopener');
      }
    });
    win.addEventListener('submit', function (e) {
      var ref = e.target && e.target.action ? bookRef(e.target.action) : null;
      if (ref && !e.defaultPrevented) {
        e.preventDefault();
        navigate(targetFrame(win, frameEl, e.target.target || baseTarget(doc)), ref.n, ref.frag);
      }
    });
    win.addEventListener('mouseover', function (e) {
      var a = e.target && e.target.closest ? e.target.closest('a[href], area[href]') : null;
      if (a) { var r = bookRef(a.href); status(r ? entryName(r.n) + r.frag : a.href); }
    });
    win.addEventListener('mouseout', function () { status(''); });
    win.addEventListener('keydown', keys);
    if (settings.noCopy) {
      ['copy', 'cut', 'selectstart', 'dragstart'].forEach(function (t) { win.addEventListener(t, function (e) { e.preventDefault(); }); });
    }
    if (settings.noCopy || settings.noSaveImage) {
      win.addEventListener('contextmenu', function (e) {
        if (settings.noCopy || (e.target && e.target.closest && e.target.closest('img'))) e.preventDefault();
      });
    }
    doc.addEventListener('DOMContentLoaded', function () {
      if (settings.noCopy || settings.noPrint) {
        var style = doc.createElement('style');
        style.textContent = (settings.noCopy ? '*{-webkit-user-select:none;user-select:none}' : '') +
          (settings.noPrint ? '@media print{html{display:none}}' : '');
        (doc.head || doc.documentElement).appendChild(style);
      }
      var frames = doc.querySelectorAll('[data-qbk-src]');
      for (var k = 0; k < frames.length; k++) {
        var m = /^(\d+)(#[^]*)?$/.exec(frames[k].getAttribute('data-qbk-src'));
        if (m) show(frames[k], +m[1], m[2] || '');
      }
      var meta = doc.querySelector('meta[data-qbk-refresh]');
      if (meta) {
        var r = /^\s*(\d+(?:\.\d+)?)?\s*[;,]?\s*(?:url\s*=\s*)?["']?([^"']*)/i.exec(meta.getAttribute('data-qbk-refresh'));
        var ref = r && r[2] ? bookRef(new URL(r[2], BOOK_URL).href) : null;
        if (ref) {
          win.setTimeout(function () {
            if (frameEl.contentWindow === win && frameEl.isConnected) navigate(frameEl, ref.n, ref.frag);
          }, 1000 * (parseFloat(r[1]) || 0));
        }
      }
      if (frameEl === view) {
        document.title = doc.title || text('Title');
        mark('firstPage');
      }
      if (frag) scrollToFragment(doc, frag.slice(1));
    });
  }
  function baseTarget(doc) { var b = doc.querySelector('base[target]'); return b ? b.getAttribute('target') : ''; }
  function scrollToFragment(doc, id) {
    try { id = decodeURIComponent(id); } catch (e) {}
    var el = doc.getElementById(id) || doc.getElementsByName(id)[0];
    if (el) el.scrollIntoView();
  }

  // A frame that navigated to "book.html?n" by itself (a script, a form, a refresh the
  // reader did not see) asks for entry n here.
  window.addEventListener('message', function (e) {
    if (!e.data || typeof e.data.qbkGo !== 'number' || !view) return;
    var frameEl = e.source === view.contentWindow ? view : findBySource(view.contentDocument, e.source);
    if (!frameEl) return;
    navigate(frameEl, e.data.qbkGo, typeof e.data.hash === 'string' ? e.data.hash : '');
  });
  function findBySource(doc, source) {
    var frames = doc ? doc.querySelectorAll('frame, iframe') : [];
    for (var k = 0; k < frames.length; k++) {
      if (frames[k].contentWindow === source) return frames[k];
      var inner = null;
      try { inner = findBySource(frames[k].contentDocument, source); } catch (e) {}
      if (inner) return inner;
    }
    return null;
  }

  // ---- Bars, find, print, keys -------------------------------------------------------
  function status(msg) {
    var s = $('qbk-status');
    if (s) s.textContent = msg instanceof Error ? msg.message : (msg || '');
  }
  function keys(e) {
    var ctrl = e.ctrlKey || e.metaKey;
    if (ctrl && (e.key === 'p' || e.key === 'P') && settings && settings.noPrint) e.preventDefault();
    else if (ctrl && (e.key === 'f' || e.key === 'F') && settings && !settings.noSearch) { e.preventDefault(); openFind(); }
    else if (e.key === 'Escape' && !$('qbk-findbar').hidden) closeFind();
    else if (e.altKey && e.key === 'ArrowLeft') { e.preventDefault(); history.back(); }
    else if (e.altKey && e.key === 'ArrowRight') { e.preventDefault(); history.forward(); }
  }
  function openFind() {
    $('qbk-findbar').hidden = false;
    $('qbk-findtext').focus();
    $('qbk-findtext').select();
  }
  function closeFind() { $('qbk-findbar').hidden = true; $('qbk-findcount').textContent = ''; }
  function findInPage(backwards) {
    var what = $('qbk-findtext').value;
    if (!what || !view) return;
    var w = view.contentWindow, found = false;
    try { found = w.find(what, false, backwards, true, false, true, false); } catch (e) {}
    var body = view.contentDocument && view.contentDocument.body;
    var count = 0;
    if (body) {
      var hay = fold(body.innerText || body.textContent || ''), needle = fold(what);
      for (var at = hay.indexOf(needle); at >= 0 && needle; at = hay.indexOf(needle, at + needle.length)) count++;
    }
    $('qbk-findcount').textContent = found || count ? String(count) : '0';
  }

  // ---- Full-text search --------------------------------------------------------------
  // Case and accents do not count: both sides are folded, one character for one, so that
  // a place found in the folded text is the same place in the page's text.
  var foldCache = new Map();
  function foldChar(c) {
    var f = foldCache.get(c);
    if (f === undefined) {
      f = c.normalize('NFD').charAt(0).toLowerCase().charAt(0);
      if (c === '\u00df') f = c;
      foldCache.set(c, f);
    }
    return f;
  }
  function fold(s) { return s.replace(/[^\x00-\x7f]/g, foldChar).toLowerCase(); }
  var index = {pages: [], ready: false, waiting: null};
  var decoder = document.createElement('textarea');
  function pageText(html) {
    var title = (/<title[^>]*>([^]*?)<\/title>/i.exec(html) || [, ''])[1];
    var body = html.replace(/<(script|style|title)\b[^]*?<\/\1\s*>/gi, ' ').replace(/<!--[^]*?-->/g, ' ')
      .replace(/<[^>]*>/g, ' ');
    decoder.innerHTML = body.replace(/</g, '&lt;');
    var t = decoder.value.replace(/\s+/g, ' ').trim();
    decoder.innerHTML = title.replace(/</g, '&lt;');
    return {title: decoder.value.replace(/\s+/g, ' ').trim(), text: t};
  }
  // Every page's text, a few pages at a time; the page stays responsive in between.
  function buildIndex() {
    var pages = [];
    for (var n = 2; n <= entryCount; n++) if (isPage(n)) pages.push(n);
    var k = 0, sliceEnd = 0;
    function step() {
      if (!sliceEnd) sliceEnd = performance.now() + 50;
      var batch = pages.slice(k, k + 32);
      k += batch.length;
      return Promise.all(batch.map(function (n) {
        return member(n, false).then(function (m) {
          var t = pageText(decodePage(m));
          index.pages.push({n: n, title: t.title || entryName(n), text: t.text, folded: fold(t.text), foldedTitle: fold(t.title)});
        }, function () {});
      })).then(function () {
        if (k < pages.length) {
          if (performance.now() < sliceEnd) return step();
          sliceEnd = 0;
          return new Promise(function (r) { setTimeout(r, 0); }).then(step);
        }
        index.pages.sort(function (a, b2) { return a.n - b2.n; });
        index.ready = true;
        mark('indexed');
        status('');
        if (index.waiting) { var q = index.waiting; index.waiting = null; runSearch(q); }
      });
    }
    return step();
  }
  // Results are shown a hundred at a time.
  var RESULTS_AT_ONCE = 100;
  function runSearch(query) {
    var words = fold(query).split(/\s+/).filter(Boolean);
    if (!words.length) return;
    if (!index.ready) { index.waiting = query; status(text('IndexPending')); return; }
    var hits = [];
    index.pages.forEach(function (p) {
      var count = 0;
      for (var w = 0; w < words.length; w++) {
        var c = 0;
        for (var at = p.folded.indexOf(words[w]); at >= 0; at = p.folded.indexOf(words[w], at + words[w].length)) c++;
        for (at = p.foldedTitle.indexOf(words[w]); at >= 0; at = p.foldedTitle.indexOf(words[w], at + words[w].length)) c++;
        if (!c) return;
        count += c;
      }
      hits.push({p: p, count: count});
    });
    hits.sort(function (a, b2) { return b2.count - a.count || a.p.n - b2.p.n; });
    var html = '<!DOCTYPE html><html><head><meta charset="utf-8"><title>' + escapeHtml(text('ResultsFor') + ' ' + query) +
      '</title><style>body{font:15px/1.4 system-ui,Arial,sans-serif;margin:12px;max-width:60em}li{margin:0 0 10px}' +
      '.n{color:#666;font-size:90%}.s{color:#333}</style></head><body><h3 id="qbk-results">' +
      escapeHtml(text('ResultsFor') + ' "' + query + '"') + '</h3>';
    if (!hits.length) html += '<p id="qbk-noresults">' + escapeHtml(text('NoResults')) + '</p>';
    else {
      html += '<p id="qbk-total">' + escapeHtml(countText('PagesFoundOne', 'PagesFoundMany', hits.length)) +
        '</p><ol id="qbk-hits">' + hits.slice(0, RESULTS_AT_ONCE).map(resultItem).join('') + '</ol>';
      if (hits.length > RESULTS_AT_ONCE)
        html += '<p><a id="qbk-more" href="#">' + escapeHtml(text('MoreResults')) + '</a></p>';
    }
    html += '</body></html>';
    var target = settings.searchTarget ? frameNamed(view.contentDocument, settings.searchTarget) : null;
    if (target) writeInto(target, html, '');
    else writeInto(view, html, '');
    // More results adds the next hundred below those shown.
    var doc = (target || view).contentDocument, more = doc && doc.getElementById('qbk-more'), shown = RESULTS_AT_ONCE;
    if (more) more.addEventListener('click', function (e) {
      e.preventDefault();
      e.stopPropagation();
      doc.getElementById('qbk-hits').insertAdjacentHTML('beforeend', hits.slice(shown, shown + RESULTS_AT_ONCE).map(resultItem).join(''));
      shown += RESULTS_AT_ONCE;
      if (shown >= hits.length) more.parentNode.removeChild(more);
    });
    function resultItem(h) {
      var p = h.p, at = Math.max(0, p.folded.indexOf(words[0])), from = Math.max(0, at - 70);
      var snippet = (from ? '\u2026' : '') + escapeHtml(p.text.slice(from, at)) + '<b>' +
        escapeHtml(p.text.slice(at, at + words[0].length)) + '</b>' + escapeHtml(p.text.slice(at + words[0].length, at + 110)) + '\u2026';
      return '<li><a href="?' + p.n + '">' + escapeHtml(p.title) + '</a> <span class="n">(' +
        escapeHtml(countText('HitOne', 'HitMany', h.count)) + ')</span><br><span class="s">' + snippet + '</span></li>';
    }
  }

  // ---- Start -------------------------------------------------------------------------
  // A book that cannot be read at all keeps the message; a damaged entry's message can be
  // closed and the rest of the book read on.
  function showError(e, closable) {
    var msg = e && e.message ? e.message : String(e);
    $('qbk-overlay').hidden = false;
    $('qbk-overlay').setAttribute('data-error', '1');
    $('qbk-dialog-text').textContent = text('CannotOpen') + '\n\n' + msg;
    $('qbk-dialog-error').textContent = '';
    $('qbk-password').hidden = true;
    $('qbk-dialog-ok').hidden = !closable;
    $('qbk-dialog-cancel').hidden = true;
    $('qbk-dialog').onsubmit = function (ev) {
      ev.preventDefault();
      $('qbk-overlay').hidden = true;
      $('qbk-overlay').removeAttribute('data-error');
    };
    if (!closable) document.title = text('Title');
  }
  // Entries that are not in the book go to the status line; a damaged one is reported.
  function entryFailed(e) {
    if (e && e.damaged) showError(e, current.n !== 0);
    else status(e);
  }
  function askPassword(prompt, expected) {
    return new Promise(function (resolve) {
      $('qbk-overlay').hidden = false;
      $('qbk-dialog-text').textContent = prompt;
      $('qbk-password').value = '';
      $('qbk-password').focus();
      $('qbk-dialog').onsubmit = function (e) {
        e.preventDefault();
        if ($('qbk-password').value.trim() === expected) {
          $('qbk-overlay').hidden = true;
          $('qbk-dialog-error').textContent = '';
          resolve(true);
        } else {
          $('qbk-dialog-error').textContent = text('WrongPassword');
          $('qbk-password').select();
        }
      };
      $('qbk-dialog-cancel').onclick = function () {
        $('qbk-dialog-error').textContent = text('WrongPassword');
        resolve(false);
      };
    });
  }
  function setLanguage(l) {
    lang = l;
    $('qbk-back').title = text('Back');
    $('qbk-forward').title = text('Forward');
    $('qbk-home').title = text('Home');
    $('qbk-print').title = text('Print');
    $('qbk-find').title = text('Find');
    $('qbk-search').placeholder = text('Search');
    $('qbk-search').title = text('SearchPrompt');
    $('qbk-searchgo').title = text('Search');
    $('qbk-findtext').placeholder = text('FindPrompt');
    $('qbk-language').title = text('Language');
    $('qbk-view').title = text('Title');
    $('qbk-dialog-ok').textContent = text('Ok');
    $('qbk-dialog-cancel').textContent = text('Cancel');
    document.documentElement.lang = ['en', 'de', 'es', 'it', 'fr', 'nl', 'eo', 'pt', 'af', 'sv', 'is', 'tr'][l];
  }
  function applySettings(s) {
    var names = TEXTS.Languages || [];
    names.forEach(function (name, k) {
      var o = document.createElement('option');
      o.value = k;
      o.textContent = name;
      $('qbk-language').appendChild(o);
    });
    var saved = null;
    try { saved = localStorage.getItem('qbk-language'); } catch (e) {}
    setLanguage(s.languageMenu && saved !== null && +saved >= 0 && +saved < 12 ? +saved : s.language);
    $('qbk-language').value = String(lang);
    $('qbk-language').hidden = !s.languageMenu;
    $('qbk-navbar').hidden = !s.navBar;
    $('qbk-status').hidden = !s.statusBar;
    $('qbk-print').hidden = s.noPrint;
    $('qbk-find').hidden = s.noSearch;
    $('qbk-searchform').hidden = !s.fullTextSearch;
    if (s.noPrint) {
      var st = document.createElement('style');
      st.textContent = '@media print{html{display:none}}';
      document.head.appendChild(st);
    }
    if (s.noCopy || s.noSaveImage) document.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    if (s.endPasswordOn) window.addEventListener('beforeunload', function (e) { e.preventDefault(); e.returnValue = ''; });
  }
  function wireControls() {
    $('qbk-back').onclick = function () { history.back(); };
    $('qbk-forward').onclick = function () { history.forward(); };
    $('qbk-home').onclick = function () { go(settings.startEntry); };
    $('qbk-print').onclick = function () { if (view && !settings.noPrint) view.contentWindow.print(); };
    $('qbk-find').onclick = function () { if ($('qbk-findbar').hidden) openFind(); else closeFind(); };
    $('qbk-findbar').onsubmit = function (e) { e.preventDefault(); findInPage(false); };
    $('qbk-findprev').onclick = function () { findInPage(true); };
    $('qbk-findclose').onclick = closeFind;
    $('qbk-searchform').onsubmit = function (e) { e.preventDefault(); runSearch($('qbk-search').value); };
    $('qbk-language').onchange = function () {
      setLanguage(+this.value);
      try { localStorage.setItem('qbk-language', String(lang)); } catch (e) {}
    };
    document.addEventListener('keydown', keys);
  }
  function brandMark() {
    if (rows[1].offset - rows[0].offset <= 22 + 46 + 30) return;
    blobUrl(1).then(function (u) {
      member(1).then(function (m) { if (m.length) $('qbk-brand').src = u; else $('qbk-brand').hidden = true; });
    }, function () { $('qbk-brand').hidden = true; });
  }

  function start() {
    view = $('qbk-view');
    $('qbk-brand').hidden = true;
    wireControls();
    pollData();
    var whole = new Promise(function (resolve) { data.onDone = resolve; if (data.done) resolve(); });
    readHeader().then(function (s) {
      mark('header');
      applySettings(s);
      $('qbk-brand').hidden = false;
      brandMark();
      return s.startPasswordOn ? askPassword(text('StartPassword'), s.startPassword) : true;
    }).then(function (open) {
      if (!open) return;
      var m = /^\?(\d+)$/.exec(location.search), first = m ? +m[1] : settings.startEntry;
      if (checkEntry(first)) first = settings.startEntry;
      go(first, m ? location.hash : '', 'replace');
      whole.then(verifyWhole).then(function () {
        if (settings.fullTextSearch) return buildIndex();
      }).catch(showError);
    }).catch(showError);
  }
  window.qbkReader = {
    go: go, search: runSearch, fold: fold,
    state: function () { return {entry: current.n, index: index.ready, pages: index.pages.length, parsed: data.done, marks: marks}; }
  };
  // The reader's own elements stand before the data: start as soon as they are parsed.
  (function waitForReader() {
    if ($('qbk-status') && $('qbk-overlay')) start();
    else setTimeout(waitForReader, 5);
  })();
})();
