import { FeaturesSection } from '@/components/landing/features-section';
import { Footer } from '@/components/landing/footer';
import { HeroSection } from '@/components/landing/hero-section';
import { SocialProof } from '@/components/landing/social-proof';
import { ValueProposition } from '@/components/landing/value-proposition';

/** The public marketing page; static, no data is fetched. */
export default function LandingPage() {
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
