import { Crown, Settings, Users } from 'lucide-react';
import { RoleFrame } from '@/components/role-frame';
import { RoleWelcome } from '@/components/role-welcome';

const SECTIONS = [
  { icon: Users, title: 'Uporabniki', description: 'Upravljanje uporabniških računov in vlog.' },
  { icon: Settings, title: 'Nastavitve', description: 'Pregled nastavitev platforme.' },
];

export default function AdminPage() {
  return (
    <RoleFrame title="Admin Panel" roleLabel="Admin" fallbackName="Admin" icon={Crown}>
      {({ name }) => (
        <RoleWelcome
          name={name}
          intro="Dobrodošli v skrbniški plošči. Tukaj boste upravljali račune in nastavitve platforme."
          sections={SECTIONS}
        />
      )}
    </RoleFrame>
  );
}
