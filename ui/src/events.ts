import { qv } from "./client";

// The one dispatcher over QV.emit: the host calls emit(name, payload); listeners register by name,
// "*" hears every event. A listener that throws does not stop the others.
export type Ascultator = (date: any, nume: string) => void;
const ascultatori: Record<string, Ascultator[]> = {};

export function asculta(nume: string, functie: Ascultator): void {
  (ascultatori[nume] = ascultatori[nume] || []).push(functie);
}

qv.emit = function (nume: string, date: unknown): void {
  const lista = (ascultatori[nume] || []).concat(ascultatori["*"] || []);
  lista.forEach((f) => { try { f(date, nume); } catch (e) { console.warn("event " + nume + ": " + e); } });
};
