import { BookOpen, Brain, CalendarDays, GraduationCap, Layers, Timer } from 'lucide-react';
import { RoleFrame } from '@/components/role-frame';
import { RoleWelcome } from '@/components/role-welcome';

const SECTIONS = [
  { icon: BookOpen, title: 'Tečaji', description: 'Vaši tečaji in učna gradiva na enem mestu.' },
  { icon: Layers, title: 'Kartice', description: 'Ponavljanje s karticami ob pravem času.' },
  { icon: Timer, title: 'Fokus način', description: 'Časovno omejene seje za zbrano učenje.' },
  { icon: CalendarDays, title: 'Načrtovalec', description: 'Načrt učenja po vaši meri.' },
  { icon: Brain, title: 'AI Pomočnik', description: 'Vprašajte AI tutorja za pomoč pri snovi.' },
];

export default function StudentDashboardPage() {
  return (
    <RoleFrame title="Tavrel" roleLabel="Učenec" fallbackName="Učenec" icon={GraduationCap}>
      {({ name }) => (
        <RoleWelcome
          name={name}
          intro="Dobrodošli na vaši učni nadzorni plošči. Tukaj boste našli tečaje, orodja za učenje in svoj napredek."
          sections={SECTIONS}
        />
      )}
    </RoleFrame>
  );
}
