import { FeaturesSection } from '@/components/landing/features-section';
import { Footer } from '@/components/landing/footer';
import { HeroSection } from '@/components/landing/hero-section';
import { SocialProof } from '@/components/landing/social-proof';
import { ValueProposition } from '@/components/landing/value-proposition';
import { Navigate } from 'react-router';
import { useSession } from '@/components/session-provider';
import { dashboardTarget } from '@/lib/role-home';

/**
 * The public marketing page; static, no data is fetched. A signed-in visitor (who came to "/", say)
 * goes on to their own home; the page shows while the session is still being read.
 */
export default function LandingPage() {
  const { data: session } = useSession();
  if (session) return <Navigate to={dashboardTarget(session).path} replace />;
  return (
    <div className="min-h-screen">
      <main>
        <HeroSection />
        <ValueProposition />
        <FeaturesSection />
        <SocialProof />
      </main>
      <Footer />
    </div>
  );
}

export { LandingPage };
