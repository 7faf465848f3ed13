/**
 * Places of the teacher dashboard that other parts of the portal fill. Until they do, each renders
 * nothing: the frame around them is final, and no stand-in is ever shown to a teacher.
 */

/** The header's search box. */
export const GlobalSearch = () => null;

/** Sections built elsewhere: groups, advanced analytics, nudges, parents, curriculum, plagiarism. */
export const SectionSlot = (_: { id: string }) => null;

/** The AI settings form in the tools section's overlay; `onSave` closes the overlay. */
export const AISettings = (_: { userId: string; userType: 'teacher'; onSave: () => void }) => null;

/** AI insights, the teacher's AI assistant and the intervention hub of the tools section. */
export const AIInsightsSection = () => null;
export const TeacherAIAssistant = () => null;
export const InterventionHub = (_: { courseId: string }) => null;
