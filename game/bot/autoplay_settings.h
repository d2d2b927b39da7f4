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
    /// "first", "random" or "preference" (then `preferredCards`: consumable guids, best first).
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

    // Where the car goes (world units, seconds).
    /// People within this distance are seen as prey.
    float huntRadius = 18;
    /// A person counts for each other person within this distance of it (a group is worth a pass).
    float groupRadius = 3;
    /// People nearer than this are too close to gather speed for: the car drives on and comes round.
    float runUpDistance = 6;
    /// Cosine of the half-angle ahead in which a person that near is still hit rather than come round to.
    float strikeConeCosine = 0.8f;
    /// The car keeps its chosen prey this long at most before it looks again.
    float targetHoldSeconds = 2.5f;
    /// Weight of a prey's bearing: 1 counts only what lies ahead, 0 any bearing alike.
    float aheadPreference = 0.6f;
    /// This many people within `crowdRadius` while the car is slower than `crowdEscapeSpeed`: get out.
    int crowdCount = 3;
    float crowdRadius = 3.5f;
    float crowdEscapeSpeed = 4;
    /// Below this share of its health the car stops hunting groups and keeps away from cars.
    float cautiousHealthShare = 0.45f;
    /// Coins within this distance draw the car; nearer ones more.
    float coinRadius = 12;
    float coinWeight = 1.2f;
    /// Hostile cars within this distance push the car away.
    float dangerRadius = 7;
    float dangerWeight = 1.5f;
    /// Drives to the garage when the money carried pays this share of what the next level still costs.
    float garageMoneyShare = 0.8f;
    /// Nearer than this to the garage's centre the thumb lets go so the car rolls to a stop on the pad.
    float garageStopDistance = 1.5f;

    // How it drives around the arena's obstacles.
    /// The car's radius on the ground, added to every obstacle's footprint.
    float carRadius = 1.4f;
    /// Directions tried at each decision (evenly around the car), and how far each is looked along.
    int probeCount = 24;
    float probeDistance = 12;
    /// Seconds of driving ahead an obstacle must stay clear of; nearer is avoided hard.
    float safetySeconds = 0.7f;
    float minClearance = 3;
    /// Seconds of its speed the car runs straight on before a turn takes effect.
    float turnLagSeconds = 0.35f;
    /// Weights of a direction's score: toward the goal, free road ahead, and little turning.
    float goalWeight = 1;
    float clearanceWeight = 0.8f;
    float turnWeight = 0.25f;
    /// The stick never points further than this from the car's heading, so it turns at speed instead
    /// of braking for a U-turn.
    float maxTurnDegrees = 100;
    /// Faster than `brakeSpeed` with less free road ahead than `brakeSeconds` of driving: the stick
    /// goes `brakeDegrees` off the heading, which brakes the car.
    float brakeSpeed = 5;
    float brakeSeconds = 0.45f;
    float brakeDegrees = 150;
    /// Faster than `cornerSpeed` the car brakes for a turn sharper than `cornerDegrees`, and it never
    /// goes faster than `cruiseSpeed` (the faster the car, the less it turns).
    float cornerSpeed = 7;
    float cornerDegrees = 40;
    float cruiseSpeed = 10;
    /// Slower than this (units per second) for `stuckSeconds` with the thumb down: the car is stuck,
    /// and the stick points back past the car for `escapeSeconds` (the car backs out and turns).
    float stuckSpeed = 1.5f;
    float stuckSeconds = 0.8f;
    float escapeSeconds = 1.2f;
    /// Seconds after the start in which a slow car is pulling away, not stuck.
    float startGraceSeconds = 3;

    // When the hunt for the last few enemies stalls (a car sat on, a target circled for ever).
    /// With no more than `stallEnemyCount` enemies left, `stallSeconds` without a kill, damage dealt
    /// (`stallDamage` health at least) or the target coming `stallCloserDistance` nearer than it has
    /// been, or a target within `onCarRadius` on the ground (under or against the car) unhurt for
    /// `onCarSeconds`: the car has stalled.
    int stallEnemyCount = 3;
    float stallSeconds = 8;
    float stallDamage = 0.5f;
    float stallCloserDistance = 2;
    float onCarRadius = 2.5f;
    float onCarSeconds = 2;
    /// A stalled car drives away from its target for `getawayDistance` (at most `getawaySeconds`),
    /// then toward a point `approachOffset` to one side of it (sides taken in turn, at most
    /// `approachSeconds`, done within `approachReach`), and from there hunts again: a pass from
    /// another side.
    float getawayDistance = 14;
    float getawaySeconds = 5;
    float approachOffset = 8;
    float approachSeconds = 5;
    float approachReach = 3;
};

}  // namespace Vortanix::Bot
