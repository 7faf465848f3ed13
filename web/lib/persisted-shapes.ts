/**
 * The shapes of kept answers whose screens read deep into them: an answer restored for offline use
 * must still have this shape, or it is dropped and read afresh instead of breaking the screen.
 * Keyed by the first part of the query key; answers of other keys are restored as they were kept.
 */
import { z } from 'zod/mini';

const text = z.string();
const optionalText = z.optional(z.nullable(z.string()));

const videoMaterial = z.looseObject({
  id: text,
  title: text,
  type: text,
  url: optionalText,
  content: optionalText,
  duration: z.optional(z.nullable(z.number())),
  thumbnailUrl: optionalText,
  isLive: z.boolean(),
  meetingId: optionalText,
  createdAt: text,
  course: z.optional(z.nullable(z.looseObject({ id: text, title: text }))),
  teacher: z.looseObject({ id: text, name: text }),
  materialProgresses: z.array(z.looseObject({ completed: z.boolean(), lastAccessed: text })),
});

export const PERSISTED_SHAPES: Readonly<Record<string, z.ZodMiniType>> = {
  videos: z.array(videoMaterial),
  meeting: videoMaterial,
};
