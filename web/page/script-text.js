// SPDX-License-Identifier: GPL-3.0-or-later
// A patch script as text for the page's editor, and back to bytes. Scripts
// are DOS text: Latin-1 or a code page, often with CR LF line ends. A script
// that is valid UTF-8 is read as UTF-8; any other is read one character per
// byte, so that bytes 128 to 255 come back as they were.

export function scriptToText(bytes) {
  const crlf = bytes.includes(13) && /\r\n/.test(latin1(bytes.subarray(0, 65536)));
  try {
    return { text: new TextDecoder("utf-8", { fatal: true }).decode(bytes), encoding: "utf-8", crlf };
  } catch {
    return { text: latin1(bytes), encoding: "latin1", crlf };
  }
}

// The bytes of edited text. An editor gives line feeds only, so a script
// that had CR LF gets them back. In a one-byte script a character beyond
// Latin-1 becomes "?"; lost tells whether one did.
export function textToScript(text, { encoding, crlf }) {
  const lines = crlf ? text.replace(/\r?\n/g, "\r\n") : text;
  if (encoding === "utf-8") return { bytes: new TextEncoder().encode(lines), lost: false };
  const bytes = new Uint8Array(lines.length);
  let lost = false;
  for (let at = 0; at < lines.length; ++at) {
    const code = lines.charCodeAt(at);
    lost ||= code > 0xff;
    bytes[at] = code > 0xff ? 0x3f : code;
  }
  return { bytes, lost };
}

// One character per byte (TextDecoder's "latin1" is windows-1252, which
// differs from 128 to 159).
function latin1(bytes) {
  let text = "";
  for (let at = 0; at < bytes.length; at += 8192) text += String.fromCharCode(...bytes.subarray(at, at + 8192));
  return text;
}
