/**
 * Places of the teacher dashboard that other parts of the portal fill. Until they do, each renders
 * nothing: the frame around them is final, and no stand-in is ever shown to a teacher.
 */

/** Sections built elsewhere: groups. */
export const SectionSlot = (_: { id: string }) => null;
