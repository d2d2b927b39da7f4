#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace Vortanix::Bot {

/// How the scripted player plays, as data (assets/data/bot/autoplay.json): what it looks for on screen,
/// how it weighs the things around the car, and how quickly it reacts.
struct AutoplaySettings {
    // Screen elements it recognises, by object name.
    std::string startScreenMarker = "TapToPlay";
    std::vector<std::string> offerCardNames;
    std::string nextLevelButton = "NextButton";
    std::string restartButton = "RetryButton";
    std::string resumeButton = "ResumeButton";
    /// "first", "random" or "preference" (then `preferredCards`, guids or names, best first).
    std::string cardPolicy = "random";
    std::vector<std::string> preferredCards;

    /// Seconds between two looks at what the screen shows.
    float screenCheckSeconds = 0.25f;
    /// Seconds a person takes to react to a screen that just appeared.
    float reactionSeconds = 0.8f;
    /// Seconds between steering decisions.
    float decisionSeconds = 0.2f;
    /// Where the steering thumb rests, as screen fractions from the lower left, and how far it pushes
    /// (fraction of the screen height).
    engine::Vec2 thumbAnchor{0.5f, 0.22f};
    float thumbReach = 0.09f;
    /// Radians of random wobble added to each steering decision.
    float steeringNoise = 0.25f;

    // What pulls and pushes the car (world units).
    float huntRadius = 14;
    float huntWeight = 1.0f;
    /// Cosine of the half-angle ahead of the car in which a person is taken as prey.
    float preyConeCosine = 0.5f;
    /// This many people within `crowdRadius` while the car is slower than `crowdEscapeSpeed`: get out.
    int crowdCount = 3;
    float crowdRadius = 3.5f;
    float crowdEscapeSpeed = 4;
    /// Below this share of its health the car stops hunting and keeps away.
    float cautiousHealthShare = 0.45f;
    float coinRadius = 16;
    float coinWeight = 1.6f;
    float dangerRadius = 5;
    float dangerWeight = 2.5f;
    float carDangerFactor = 3;
    /// Half size of the arena inside its walls (x, z), and the margin where the car turns back.
    engine::Vec2 arenaHalfSize{24, 28};
    float wallMargin = 5;
    float wallWeight = 3;
    float wanderWeight = 0.35f;
    /// Seconds ahead the car's path is judged against the walls.
    float lookAheadSeconds = 0.8f;
    /// Slower than this (units per second) for `stuckSeconds` with the thumb down: the car is stuck,
    /// and the stick points back past the car for `escapeSeconds` (the car backs out and turns).
    float stuckSpeed = 1.5f;
    float stuckSeconds = 0.8f;
    float escapeSeconds = 1.2f;
    /// Drives to the garage when the money carried pays this share of what the next level still costs.
    float garageMoneyShare = 0.8f;
    float garageWeight = 6;
};

}  // namespace Vortanix::Bot
