// SPDX-License-Identifier: GPL-3.0-or-later
// The four icons of the log come from the desktop program's own strip
// (64 x 16, white behind every icon). On a dark page white squares would
// stand out, so the white around each icon (the white reached from its
// edge) is made transparent once, at start; white inside an icon, such as
// the cross of the error icon, stays.

// Clears, in RGBA pixels of a strip of square cells, the white pixels that
// are joined to the edge of their cell.
export function clearBackground(bytes, width, height) {
  const white = (at) => bytes[at] === 255 && bytes[at + 1] === 255 && bytes[at + 2] === 255 && bytes[at + 3] !== 0;
  const side = height;
  for (let cell = 0; cell * side < width; ++cell) {
    const left = cell * side;
    const right = Math.min(left + side, width);
    const stack = [];
    for (let x = left; x < right; ++x) stack.push([x, 0], [x, height - 1]);
    for (let y = 0; y < height; ++y) stack.push([left, y], [right - 1, y]);
    while (stack.length) {
      const [x, y] = stack.pop();
      if (x < left || x >= right || y < 0 || y >= height) continue;
      const at = (y * width + x) * 4;
      if (!white(at)) continue;
      bytes[at + 3] = 0;
      stack.push([x + 1, y], [x - 1, y], [x, y + 1], [x, y - 1]);
    }
  }
}

export async function loadIconStrip(url) {
  const image = new Image();
  image.src = url;
  await image.decode();
  const canvas = document.createElement("canvas");
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const context = canvas.getContext("2d");
  context.drawImage(image, 0, 0);
  const pixels = context.getImageData(0, 0, canvas.width, canvas.height);
  clearBackground(pixels.data, canvas.width, canvas.height);
  context.putImageData(pixels, 0, 0);
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
  if (!blob) return;
  document.documentElement.style.setProperty("--icon-strip", `url("${URL.createObjectURL(blob)}")`);
}
