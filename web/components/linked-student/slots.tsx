/**
 * Places of the linked-student dashboard that other parts of the portal fill. Until they do, each
 * renders nothing: the card around it is final, and no stand-in is ever shown to a student.
 */

/** Peer review of classmates' work, for the signed-in student. */
export const PeerReviewSlot = (_: { userId: string }) => null;
