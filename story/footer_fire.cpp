/*
 * Creates two particle emitters and adds them to the given screen at x 320, one at y 0 and one at
 * y 150.
 */
#include "story/footer_fire.hpp"

#include "engine/particle_system.hpp"
#include "state/node_tags.hpp"

namespace story {

void addFooterFire(eng::Node& screen) {
    const struct {
        const char* file;
        float y;
    } fires[] = {{"particles/fire_footer01_00.plist", 0}, {"particles/fire_footer01_01.plist", 150}};
    for (auto& f : fires) {
        auto fire = eng::ParticleSystem::create(f.file);
        // An emitter that cannot be created is left out; the other still burns.
        if (!fire) continue;
        fire->setPosition(320, f.y);
        fire->resetSystem();
        fire->setAutoRemoveOnFinish(true);
        screen.addChild(fire, zorder::kFooterFire);
    }
}

}  // namespace story
