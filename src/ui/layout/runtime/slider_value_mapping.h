#pragma once

// How a slider's track position and the value it stands for (a level in dB,
// a percentage) translate into each other, and how a value is written for
// the screen and for a command. Linear: the track is the value. Discrete: the
// thumb stops on the positions of a list of levels. Curved: the track runs
// 0..1 along a logarithmic (linear in amplitude) or square-root curve.
// Texts that read as a number that is not finite ("NaN", "Infinity") count
// as no number at all.
#include "core/common/json.h"
#include "core/layout/model/slider_component.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout::slider_mapping {

// Decimal places a command text may ask for.
inline constexpr int kMaxValueDecimals = 20;

// The level's text as a finite decimal number; none otherwise.
std::optional<double> levelNumber(const QString &text);
// Nearest level by absolute difference, the first on a tie; levels without a
// number are skipped; 0 for an empty list or one without numbers.
int discreteIndexForValue(const QStringList &levels, double x);
double nearestDiscreteLevel(const QStringList &levels, double x);
int discreteIndexForRaw(const Json &raw, const QStringList &levels);

bool hasDiscreteLevels(const SliderComponent &component);
double snapDomain(const SliderComponent &component, double x);
double defaultDomain(const SliderComponent &component);
double trackMin(const SliderComponent &component);
double trackMax(const SliderComponent &component);
std::optional<int> trackDivisions(const SliderComponent &component);
double trackToDomain(const SliderComponent &component, double t);
double domainToTrack(const SliderComponent &component, double x);
// A variable's value as a domain value; none for null and for what is no
// finite number (and, with levels, matches no level text).
std::optional<double> parseDomainValue(const Json &raw, const SliderComponent &component);
QString formatDomainForCommand(const SliderComponent &component, double x);
QString formatDomainForDisplay(const SliderComponent &component, double x);

} // namespace kelzo::layout::slider_mapping
