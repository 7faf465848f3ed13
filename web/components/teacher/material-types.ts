/** The material types every material form offers, and what a chosen file says about its type. */
import { File, FileText, Image, Link, type LucideIcon, Video } from 'lucide-react';

export const MATERIAL_TYPES = [
  { value: 'text', label: 'Besedilo' },
  { value: 'video', label: 'Video' },
  { value: 'pdf', label: 'PDF' },
  { value: 'link', label: 'Povezava' },
  { value: 'image', label: 'Slika' },
];

/** The file chooser's accepted kinds: images, videos, PDF and text files. */
export const MATERIAL_FILE_ACCEPT = 'image/*,video/*,application/pdf,text/*';

export function materialTypeIcon(type: string): LucideIcon {
  switch (type) {
    case 'video':
      return Video;
    case 'pdf':
      return FileText;
    case 'link':
      return Link;
    case 'image':
      return Image;
    default:
      return File;
  }
}

/** The type a chosen file sets; any other media type keeps the current one. */
export function typeForFile(mediaType: string, current: string): string {
  if (mediaType.startsWith('image/')) return 'image';
  if (mediaType === 'application/pdf') return 'pdf';
  if (mediaType.startsWith('video/')) return 'video';
  return current;
}

/** "Izbrana datoteka" line: the name and the size in MiB to two decimals. */
export function fileSizeText(bytes: number): string {
  return `${(bytes / (1024 * 1024)).toFixed(2)} MB`;
}

/** Slovenian short date, as every teacher list shows creation dates. */
export function shortDate(iso: string | undefined | null): string {
  if (!iso) return '';
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleDateString('sl-SI');
}
