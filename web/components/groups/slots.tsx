/**
 * Places of the group workspace that other parts of the portal fill. Until they do, each renders
 * nothing: the frame around them is final, and no stand-in is ever shown.
 */

export interface GroupCanvasProps {
  canvasId: string;
  groupId: string;
  userId: string;
  userName: string;
}

/** The collaborative canvas a chosen group canvas opens. */
export const GroupCanvas = (_: GroupCanvasProps) => null;
