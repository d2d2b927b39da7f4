#include "game/bot/autoplay_settings.h"

#include "engine/core/type_registry.h"

ENGINE_TYPE(Vortanix::Bot::AutoplaySettings, "AutoplaySettings") {
    using C = Vortanix::Bot::AutoplaySettings;
    t.Field("startScreenMarker", &C::startScreenMarker).Field("offerCardNames", &C::offerCardNames);
    t.Field("nextLevelButton", &C::nextLevelButton).Field("restartButton", &C::restartButton);
    t.Field("resumeButton", &C::resumeButton).Field("cardPolicy", &C::cardPolicy);
    t.Field("preferredCards", &C::preferredCards).Field("reactionSeconds", &C::reactionSeconds).AtLeast(0);
    t.Field("screenCheckSeconds", &C::screenCheckSeconds).AtLeast(0);
    t.Field("decisionSeconds", &C::decisionSeconds).AtLeast(0).Field("thumbAnchor", &C::thumbAnchor);
    t.Field("thumbReach", &C::thumbReach).Field("steeringNoise", &C::steeringNoise);
    t.Field("huntRadius", &C::huntRadius).Field("huntWeight", &C::huntWeight);
    t.Field("preyConeCosine", &C::preyConeCosine).AtLeast(-1).AtMost(1).Field("crowdCount", &C::crowdCount).AtLeast(1);
    t.Field("crowdRadius", &C::crowdRadius).AtLeast(0).Field("crowdEscapeSpeed", &C::crowdEscapeSpeed).AtLeast(0);
    t.Field("cautiousHealthShare", &C::cautiousHealthShare).Field("coinRadius", &C::coinRadius);
    t.Field("coinWeight", &C::coinWeight).Field("dangerRadius", &C::dangerRadius);
    t.Field("dangerWeight", &C::dangerWeight).Field("carDangerFactor", &C::carDangerFactor);
    t.Field("arenaHalfSize", &C::arenaHalfSize).Field("wallMargin", &C::wallMargin);
    t.Field("wallWeight", &C::wallWeight).Field("wanderWeight", &C::wanderWeight);
    t.Field("lookAheadSeconds", &C::lookAheadSeconds).AtLeast(0).Field("stuckSpeed", &C::stuckSpeed).AtLeast(0);
    t.Field("stuckSeconds", &C::stuckSeconds).AtLeast(0).Field("escapeSeconds", &C::escapeSeconds).AtLeast(0);
    t.Field("garageMoneyShare", &C::garageMoneyShare).Field("garageWeight", &C::garageWeight);
}
