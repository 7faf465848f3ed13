/** How the material page phrases its questions to the AI. */

export const PERSONAS = [
  {
    value: 'friendly-grandma',
    label: 'Prijazna babica',
    instruction: 'Odgovarjaj kot prijazna babica, ki spodbuja in razlaga preprosto.',
  },
  {
    value: 'strict-coach',
    label: 'Strogi trener',
    instruction: 'Odgovarjaj kot strogi trener, ki spodbuja disciplino in motivira.',
  },
  {
    value: 'scientist',
    label: 'Znanstvenik',
    instruction: 'Odgovarjaj kot znanstvenik, ki uporablja natančne in strokovne razlage.',
  },
] as const;

export const MODES = [
  { value: 'eli5', label: 'ELI5', leadIn: 'Razloži kot 5-letniku: ' },
  { value: 'summary', label: 'Povzetek', leadIn: 'Naredi povzetek: ' },
  { value: 'keypoints', label: 'Ključne točke', leadIn: 'Izpiši ključne točke: ' },
] as const;

export type Persona = (typeof PERSONAS)[number]['value'];
export type Mode = (typeof MODES)[number]['value'];

/**
 * The request: "(" instruction ") " lead-in and the student's question; the material's content
 * goes along as context, so the question itself always reaches the AI.
 */
export function buildLearningRequest(persona: Persona, mode: Mode, question: string) {
  const instruction = PERSONAS.find((p) => p.value === persona)?.instruction ?? '';
  const leadIn = MODES.find((m) => m.value === mode)?.leadIn ?? '';
  return `(${instruction}) ${leadIn}${question}`;
}
