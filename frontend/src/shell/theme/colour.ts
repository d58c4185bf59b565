// Parses the computed background token into the channels the host window wants.

export type Rgba = [r: number, g: number, b: number, a: number];

const clampByte = (value: number) => Math.min(255, Math.max(0, Math.round(value)));

export function parseCssColour(text: string): Rgba | null {
  const value = text.trim().toLowerCase();
  const hex = /^#([0-9a-f]+)$/.exec(value)?.[1];
  if (hex) {
    if (hex.length === 3) {
      const [r, g, b] = [...hex].map((digit) => parseInt(digit + digit, 16)) as [number, number, number];
      return [r, g, b, 255];
    }
    // Six or more digits: the first six are the colour; the window is always opaque.
    if (hex.length >= 6) return [parseInt(hex.slice(0, 2), 16), parseInt(hex.slice(2, 4), 16), parseInt(hex.slice(4, 6), 16), 255];
    return null;
  }
  const functional = /^rgba?\(([^)]*)\)$/.exec(value)?.[1];
  if (functional === undefined) return null;
  const parts = functional.split(',').map((part) => part.trim());
  if (parts.length !== 3 && parts.length !== 4) return null;
  const numbers = parts.map((part) => (part === '' ? NaN : Number(part)));
  if (numbers.some((n) => !Number.isFinite(n))) return null;
  const [r, g, b, alpha = 1] = numbers as [number, number, number, number?];
  return [clampByte(r), clampByte(g), clampByte(b), clampByte(alpha * 255)];
}
