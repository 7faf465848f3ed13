/** Hooks of the administration area: its switch, figures, accounts and platform settings. */
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { getJson, send, serverFirstTolerant } from '@/hooks/http';
import type { Role } from '@/lib/auth-client';

export interface AdminAccount {
  id: string;
  email: string;
  name: string | null;
  role: Role;
  createdAt: string;
  updatedAt: string;
  lastLogin: string | null;
  /** A teacher account that registered itself and waits for an administrator's approval. */
  awaitingApproval?: boolean;
  /** Students only: the responsible teacher an administrator assigned. */
  teacherId?: string | null;
  /** Students only: the teacher an enrollment once linked them to, for an administrator to confirm. */
  formerTeacherId?: string | null;
  parentIds?: string[];
}

export interface AccountForm {
  name: string;
  email: string;
  role: Role;
  password?: string;
  teacherId?: string | null;
  parentIds?: string[];
}

export interface AdminStats {
  users: { total: number; byRole: Record<Role, number>; activeLast30Days: number };
  courses: number;
  materials: number;
  groups: number;
  databaseType: string;
  storeBytes: number | null;
  uptimeSeconds: number;
  lastBackup: string | null;
}

export interface PlatformSettings {
  selfRegistration: boolean;
  emailVerification: boolean;
  databaseType: 'sqlite' | 'postgresql' | 'mysql';
  databaseUrl: string;
  smtpHost: string;
  smtpPort: number | '';
  smtpUser: string;
  smtpPassword: string;
  jwtSecret: string;
  sessionTimeout: number | '';
  cloudModelsEnabled: boolean;
  cloudDailyQuota: number | '';
  smtpPasswordSet: boolean;
  jwtSecretSet: boolean;
}

export type SettingName = Exclude<keyof PlatformSettings, 'smtpPasswordSet' | 'jwtSecretSet'>;

const USERS_KEY = ['admin-users'];

export function useAdminStatus() {
  return useQuery({
    queryKey: ['admin-status'],
    queryFn: () =>
      getJson<{ enabled: boolean }>('/api/admin/status', 'Failed to fetch administration status'),
  });
}

export function useAdminStats() {
  return useQuery({
    queryKey: ['admin-stats'],
    queryFn: () => getJson<AdminStats>('/api/admin/stats', 'Failed to fetch statistics'),
  });
}

export function useAdminUsers() {
  return useQuery({
    queryKey: USERS_KEY,
    queryFn: () => getJson<AdminAccount[]>('/api/admin/users', 'Failed to fetch users'),
  });
}

/** Writes keep the cached list in step with the answer instead of reloading it. */
export function useCreateUser() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (form: AccountForm) =>
      send<AdminAccount>('/api/admin/users', {
        method: 'POST',
        body: form,
        error: serverFirstTolerant('Failed to create user'),
      }),
    onSuccess: (created) => {
      queryClient.setQueryData<AdminAccount[]>(USERS_KEY, (rows = []) => [...rows, created]);
      void queryClient.invalidateQueries({ queryKey: ['admin-stats'] });
    },
  });
}

export function useUpdateUser() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ id, form }: { id: string; form: AccountForm }) =>
      send<AdminAccount>(`/api/admin/users/${encodeURIComponent(id)}`, {
        method: 'PUT',
        body: form,
        error: serverFirstTolerant('Failed to update user'),
      }),
    onSuccess: (updated) => {
      queryClient.setQueryData<AdminAccount[]>(USERS_KEY, (rows = []) =>
        rows.map((row) => (row.id === updated.id ? updated : row)),
      );
    },
  });
}

export function useDeleteUser() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (id: string) =>
      send<{ message: string }>(`/api/admin/users/${encodeURIComponent(id)}`, {
        method: 'DELETE',
        error: serverFirstTolerant('Failed to delete user'),
      }),
    onSuccess: (_answer, id) => {
      queryClient.setQueryData<AdminAccount[]>(USERS_KEY, (rows = []) =>
        rows.filter((row) => row.id !== id),
      );
      void queryClient.invalidateQueries({ queryKey: ['admin-stats'] });
    },
  });
}

/** Approves (the account may sign in from now on) or rejects (the account is removed) a registration. */
export function useDecideRegistration() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ id, approve }: { id: string; approve: boolean }) =>
      send<AdminAccount | { message: string }>(
        `/api/admin/users/${encodeURIComponent(id)}/${approve ? 'approve' : 'reject'}`,
        {
          method: 'POST',
          error: serverFirstTolerant(approve ? 'Failed to approve user' : 'Failed to reject user'),
        },
      ),
    onSuccess: (answer, { id, approve }) => {
      queryClient.setQueryData<AdminAccount[]>(USERS_KEY, (rows = []) =>
        approve
          ? rows.map((row) => (row.id === id ? (answer as AdminAccount) : row))
          : rows.filter((row) => row.id !== id),
      );
      void queryClient.invalidateQueries({ queryKey: ['admin-stats'] });
    },
  });
}

export function useAdminSettings() {
  return useQuery({
    queryKey: ['admin-settings'],
    queryFn: () => getJson<PlatformSettings>('/api/admin/settings', 'Failed to fetch settings'),
    // The form edits its own copy; a refetch on focus would throw the edits away.
    refetchOnWindowFocus: false,
  });
}

export function useSaveSettings() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (changes: Partial<Record<SettingName, unknown>>) =>
      send<{ saved: string[]; settings: PlatformSettings }>('/api/admin/settings', {
        method: 'PUT',
        body: changes,
        error: serverFirstTolerant('Failed to save settings'),
      }),
    onSuccess: (answer) => queryClient.setQueryData(['admin-settings'], answer.settings),
  });
}
