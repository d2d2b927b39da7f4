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
    t.Field("thumbReach", &C::thumbReach).AtLeast(0).Field("steeringNoise", &C::steeringNoise).AtLeast(0);
    t.Field("huntRadius", &C::huntRadius).AtLeast(0).Field("groupRadius", &C::groupRadius).AtLeast(0);
    t.Field("runUpDistance", &C::runUpDistance).AtLeast(0);
    t.Field("strikeConeCosine", &C::strikeConeCosine).AtLeast(-1).AtMost(1);
    t.Field("targetHoldSeconds", &C::targetHoldSeconds).AtLeast(0);
    t.Field("aheadPreference", &C::aheadPreference).AtLeast(0).AtMost(1);
    t.Field("crowdCount", &C::crowdCount).AtLeast(1);
    t.Field("crowdRadius", &C::crowdRadius).AtLeast(0).Field("crowdEscapeSpeed", &C::crowdEscapeSpeed).AtLeast(0);
    t.Field("cautiousHealthShare", &C::cautiousHealthShare).AtLeast(0).AtMost(1);
    t.Field("coinRadius", &C::coinRadius).AtLeast(0).Field("coinWeight", &C::coinWeight);
    t.Field("dangerRadius", &C::dangerRadius).AtLeast(0).Field("dangerWeight", &C::dangerWeight);
    t.Field("garageMoneyShare", &C::garageMoneyShare).AtLeast(0);
    t.Field("garageStopDistance", &C::garageStopDistance).AtLeast(0);
    t.Field("carRadius", &C::carRadius).AtLeast(0).Field("probeCount", &C::probeCount).AtLeast(4);
    t.Field("probeDistance", &C::probeDistance).AtLeast(1).Field("safetySeconds", &C::safetySeconds).AtLeast(0);
    t.Field("minClearance", &C::minClearance).AtLeast(0).Field("goalWeight", &C::goalWeight);
    t.Field("clearanceWeight", &C::clearanceWeight).Field("turnWeight", &C::turnWeight);
    t.Field("maxTurnDegrees", &C::maxTurnDegrees).AtLeast(10).AtMost(180);
    t.Field("brakeSpeed", &C::brakeSpeed).AtLeast(0).Field("brakeSeconds", &C::brakeSeconds).AtLeast(0);
    t.Field("brakeDegrees", &C::brakeDegrees).AtLeast(120).AtMost(180);
    t.Field("cornerSpeed", &C::cornerSpeed).AtLeast(0).Field("cornerDegrees", &C::cornerDegrees).AtLeast(0);
    t.Field("cruiseSpeed", &C::cruiseSpeed).AtLeast(0);
    t.Field("stuckSpeed", &C::stuckSpeed).AtLeast(0).Field("stuckSeconds", &C::stuckSeconds).AtLeast(0);
    t.Field("escapeSeconds", &C::escapeSeconds).AtLeast(0).Field("startGraceSeconds", &C::startGraceSeconds).AtLeast(0);
    t.Field("turnLagSeconds", &C::turnLagSeconds).AtLeast(0);
    t.Field("stallEnemyCount", &C::stallEnemyCount).AtLeast(0).Field("stallSeconds", &C::stallSeconds).AtLeast(0);
    t.Field("stallDamage", &C::stallDamage).AtLeast(0).Field("stallCloserDistance", &C::stallCloserDistance).AtLeast(0);
    t.Field("onCarRadius", &C::onCarRadius).AtLeast(0).Field("onCarSeconds", &C::onCarSeconds).AtLeast(0);
    t.Field("getawayDistance", &C::getawayDistance).AtLeast(0).Field("getawaySeconds", &C::getawaySeconds).AtLeast(0);
    t.Field("approachOffset", &C::approachOffset).AtLeast(0).Field("approachSeconds", &C::approachSeconds).AtLeast(0);
    t.Field("approachReach", &C::approachReach).AtLeast(0);
}
