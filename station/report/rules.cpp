/*
 * Judges a series point by point against control-chart rules. RuleState::Add standardises each
 * value, updates the recent points, run lengths and EWMA, and only then tests the rules once for
 * each side, so the newest point counts in its own verdict. Points must arrive in time order.
 */
#include "station/report/rules.h"

#include <cmath>

namespace station::report {

namespace {

constexpr unsigned Bit(Rule rule)
{
    return 1u << static_cast<unsigned>(rule);
}

// How many of the newest `window` points lie beyond `limit` on the side `side`.
int CountBeyond(const std::array<double, 5> &recent, std::size_t seen, std::size_t window, double limit, int side)
{
    int count = 0;
    for (std::size_t i = 0; i < window && i < seen; ++i)
        count += side * recent[i] > limit ? 1 : 0;
    return count;
}

} // namespace

const RuleFacts &FactsOf(Rule rule)
{
    // The rule's number is the index, so the Rules table must keep the order of the enum.
    return Rules[static_cast<std::size_t>(rule)];
}

RuleState::RuleState(double centre, double sigma) : centre_(centre), sigma_(sigma), ewma_(centre) {}

double RuleState::EwmaHalfWidth(double sigma) const
{
    // After one point `decay_` is 0.64, which gives 3 * sqrt(0.2 / 1.8 * 0.36) = 0.6 sigma; over
    // many points it grows towards 1 sigma.
    return EwmaWidth * sigma * std::sqrt(EwmaLambda / (2 - EwmaLambda) * (1 - decay_));
}

Signals RuleState::Add(double value)
{
    const double z = (value - centre_) / sigma_;
    const double previous = recent_[0];
    for (std::size_t i = recent_.size() - 1; i > 0; --i)
        recent_[i] = recent_[i - 1];
    recent_[0] = z;
    ++seen_;

    // The sign holds the side: z of 0.5, 1 and -0.2 gives 1, 2 and -1. A point exactly on the
    // centre resets the run to 0.
    sameSide_ = z > 0 ? (sameSide_ > 0 ? sameSide_ + 1 : 1) : z < 0 ? (sameSide_ < 0 ? sameSide_ - 1 : -1) : 0;
    if (seen_ > 1)
        trend_ = z > previous ? (trend_ > 0 ? trend_ + 1 : 1) : z < previous ? (trend_ < 0 ? trend_ - 1 : -1) : 0;

    ewma_ = EwmaLambda * value + (1 - EwmaLambda) * ewma_;
    decay_ *= (1 - EwmaLambda) * (1 - EwmaLambda);

    Signals signals;
    for (int side : {+1, -1}) {
        unsigned fired = 0;
        if (side * z > 3)
            fired |= Bit(Rule::Beyond3Sigma);
        // The newest point must itself lie beyond the limit, so a pair of older points does not
        // fire the rule again once the series has returned.
        if (side * z > 2 && CountBeyond(recent_, seen_, 3, 2, side) >= 2)
            fired |= Bit(Rule::TwoOf3Beyond2Sigma);
        if (side * z > 1 && CountBeyond(recent_, seen_, 5, 1, side) >= 4)
            fired |= Bit(Rule::FourOf5Beyond1Sigma);
        if (side * sameSide_ >= 8)
            fired |= Bit(Rule::EightOnOneSide);
        if (side * trend_ >= 5) // six points, five steps
            fired |= Bit(Rule::SixTrending);
        if (side * (ewma_ - centre_) > EwmaHalfWidth())
            fired |= Bit(Rule::Ewma);
        (side > 0 ? signals.above : signals.below) = fired;
    }
    return signals;
}

} // namespace station::report
