import { BarChart3, BookOpen, ClipboardList, School, Users } from 'lucide-react';
import { RoleFrame } from '@/components/role-frame';
import { RoleWelcome } from '@/components/role-welcome';

const SECTIONS = [
  {
    icon: BookOpen,
    title: 'Tečaji in gradiva',
    description: 'Ustvarjajte tečaje in dodajajte gradiva.',
  },
  { icon: Users, title: 'Učenci', description: 'Upravljanje učencev in vpisov.' },
  { icon: ClipboardList, title: 'Testi', description: 'Pripravite in dodelite teste.' },
  { icon: BarChart3, title: 'Analitika', description: 'Vpogled v napredek razreda.' },
];

export default function TeacherDashboardPage() {
  return (
    <RoleFrame title="Tavrel" roleLabel="Učitelj" fallbackName="Učitelj" icon={School}>
      {({ name }) => (
        <RoleWelcome
          name={name}
          intro="Dobrodošli v učiteljskem delovnem prostoru. Tukaj boste upravljali tečaje, učence in teste."
          sections={SECTIONS}
        />
      )}
    </RoleFrame>
  );
}
