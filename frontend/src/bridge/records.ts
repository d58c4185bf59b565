// Records and events that cross the bridge, as the backend declares them (generated).
export type * from './generated/contract.ts';
