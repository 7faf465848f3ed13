import { GraduationCap } from 'lucide-react';
import type { ReactNode } from 'react';

interface AuthLayoutProps {
  heading: string;
  subtitle: string;
  children: ReactNode;
}

/** Centred single card on a soft gradient, shared by the sign-in and registration pages. */
export function AuthLayout({ heading, subtitle, children }: AuthLayoutProps) {
  return (
    <main className="flex min-h-screen items-center justify-center bg-gradient-to-br from-blue-50 via-indigo-50 to-purple-50 px-4 py-10 dark:from-slate-950 dark:via-indigo-950 dark:to-slate-900">
      <div className="w-full max-w-md">
        <div className="mb-8 text-center">
          <div className="mx-auto mb-4 flex size-16 items-center justify-center rounded-full bg-gradient-to-br from-indigo-500 to-purple-600 text-white shadow-lg">
            <GraduationCap aria-hidden="true" className="size-8" />
          </div>
          <h1 className="text-3xl font-bold tracking-tight text-gray-900 dark:text-white">
            {heading}
          </h1>
          <p className="mt-2 text-gray-600 dark:text-gray-300">{subtitle}</p>
        </div>
        {children}
        <footer className="mt-8 text-center text-sm text-gray-600 dark:text-gray-400">
          Empowering education with AI.
        </footer>
      </div>
    </main>
  );
}
