import { Suspense } from 'react';
import { BrowserRouter, Route, Routes } from 'react-router';
import { ErrorBoundary } from '@/components/error-boundary';
import { PageLoading } from '@/components/page-loading';
import { Providers } from '@/components/providers';
import { RoleGate, RootRedirect } from '@/components/role-gate';
import { RouteBoundary } from '@/components/route-boundary';
import { lazyPage } from '@/lib/lazy-page';

// Every page is its own chunk, so the landing and sign-in pages load only what they use.
const LandingPage = lazyPage(() => import('@/app/landing/page'));
const LoginPage = lazyPage(() => import('@/app/login/page'));
const RegisterPage = lazyPage(() => import('@/app/register/page'));
const DashboardPage = lazyPage(() => import('@/app/dashboard/page'));
const StudentDashboardPage = lazyPage(() => import('@/app/dashboard/student/page'));
const TeacherDashboardPage = lazyPage(() => import('@/app/dashboard/teacher/page'));
const LinkedStudentDashboardPage = lazyPage(() => import('@/app/dashboard/linked-student/page'));
const ParentPortalPage = lazyPage(() => import('@/app/parent-portal/page'));
const ObserverPage = lazyPage(() => import('@/app/parent/observer/page'));
const AdminPage = lazyPage(() => import('@/app/admin/page'));
const AdminUsersPage = lazyPage(() => import('@/app/admin/users/page'));
const AdminSettingsPage = lazyPage(() => import('@/app/admin/settings/page'));
const CoursePage = lazyPage(() => import('@/app/dashboard/student/courses/page'));
const CourseMaterialsPage = lazyPage(
  () => import('@/app/dashboard/student/courses/materials/page'),
);
const InteractiveLearningPage = lazyPage(
  () => import('@/app/dashboard/student/courses/material/page'),
);
const AIChatPage = lazyPage(() => import('@/app/ai-chat/page'));
const VideoHubPage = lazyPage(() => import('@/app/video/page'));
const MeetingPage = lazyPage(() => import('@/app/video/meeting/page'));
const NotFoundPage = lazyPage(() => import('@/app/not-found'));

// Every path here is also in the server's page list (is_page_path in server/web/static_files.cpp),
// which answers 404 for paths without a page.
export function AppRoutes() {
  return (
    <RouteBoundary>
      <Suspense fallback={<PageLoading />}>
        <Routes>
          <Route path="/" element={<RootRedirect />} />
          <Route path="/landing" element={<LandingPage />} />
          <Route path="/login" element={<LoginPage />} />
          <Route path="/register" element={<RegisterPage />} />
          <Route path="/dashboard" element={<DashboardPage />} />
          <Route
            path="/dashboard/student"
            element={
              <RoleGate role="STUDENT">
                <StudentDashboardPage />
              </RoleGate>
            }
          />
          <Route
            path="/dashboard/teacher"
            element={
              <RoleGate role="TEACHER">
                <TeacherDashboardPage />
              </RoleGate>
            }
          />
          <Route path="/dashboard/linked-student" element={<LinkedStudentDashboardPage />} />
          <Route
            path="/parent-portal"
            element={
              <RoleGate role="PARENT">
                <ParentPortalPage />
              </RoleGate>
            }
          />
          <Route path="/parent/observer" element={<ObserverPage />} />
          <Route path="/admin" element={<AdminPage />} />
          <Route path="/admin/users" element={<AdminUsersPage />} />
          <Route path="/admin/settings" element={<AdminSettingsPage />} />
          <Route path="/dashboard/student/courses/:id" element={<CoursePage />} />
          <Route
            path="/dashboard/student/courses/:id/materials"
            element={<CourseMaterialsPage />}
          />
          <Route
            path="/dashboard/student/courses/:id/materials/:materialId"
            element={<InteractiveLearningPage />}
          />
          <Route path="/ai-chat" element={<AIChatPage />} />
          <Route path="/video" element={<VideoHubPage />} />
          <Route path="/video/meeting/:meetingId" element={<MeetingPage />} />
          <Route path="*" element={<NotFoundPage />} />
        </Routes>
      </Suspense>
    </RouteBoundary>
  );
}

/**
 * The frame every page renders in: an error boundary for the providers, the providers, then the
 * pages, each inside a boundary of its own that a change of path clears.
 */
export function App() {
  return (
    <BrowserRouter>
      <ErrorBoundary>
        <Providers>
          <AppRoutes />
        </Providers>
      </ErrorBoundary>
    </BrowserRouter>
  );
}
