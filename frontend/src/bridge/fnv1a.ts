// Bound methods are addressed by the 32-bit FNV-1a hash of their qualified name;
// the backend computes the same hash over the same UTF-8 bytes.

const OFFSET_BASIS = 2166136261;
const PRIME = 16777619;

export const SERVICE_PACKAGE = 'pellory/internal/service';

const encoder = new TextEncoder();

export function fnv1a32(text: string): number {
  let hash = OFFSET_BASIS;
  for (const byte of encoder.encode(text)) {
    hash ^= byte;
    // Math.imul keeps the multiplication in 32 bits; >>> 0 makes it unsigned again.
    hash = Math.imul(hash, PRIME) >>> 0;
  }
  return hash >>> 0;
}

export function qualifiedName(service: string, method: string): string {
  return `${SERVICE_PACKAGE}.${service}.${method}`;
}

export function methodId(service: string, method: string): number {
  return fnv1a32(qualifiedName(service, method));
}
