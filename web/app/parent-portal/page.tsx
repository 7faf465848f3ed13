import { Activity, Heart, Link2, TrendingUp } from 'lucide-react';
import { RoleFrame } from '@/components/role-frame';
import { RoleWelcome } from '@/components/role-welcome';

const SECTIONS = [
  { icon: TrendingUp, title: 'Napredek', description: 'Spremljajte napredek svojih otrok.' },
  { icon: Activity, title: 'Aktivnosti', description: 'Pregled nedavnih učnih aktivnosti.' },
  {
    icon: Link2,
    title: 'Povezave za opazovanje',
    description: 'Delite dostop do pregleda napredka.',
  },
];

export default function ParentPortalPage() {
  return (
    <RoleFrame title="Staršev Portal" roleLabel="Starš" fallbackName="Starš" icon={Heart}>
      {({ name }) => (
        <RoleWelcome
          name={name}
          intro="Dobrodošli v portalu za starše. Tukaj boste spremljali učenje svojih otrok."
          sections={SECTIONS}
        />
      )}
    </RoleFrame>
  );
}
