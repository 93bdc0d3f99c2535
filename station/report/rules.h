// The control-chart rules, applied to one series after its baseline: Western Electric 1 to 4, six
// in a row rising or falling (Nelson's third), and an EWMA with lambda 0.2 and 3-sigma limits.
#ifndef QUENTAR_TOOLS_REPORT_RULES_H
#define QUENTAR_TOOLS_REPORT_RULES_H

#include <array>
#include <cstddef>

namespace station::report {

enum class Rule { Beyond3Sigma, TwoOf3Beyond2Sigma, FourOf5Beyond1Sigma, EightOnOneSide, SixTrending, Ewma };

struct RuleFacts {
    Rule rule;
    const char *id; // in JSON and on the page
    const char *text;
};

constexpr RuleFacts Rules[] = {
    {Rule::Beyond3Sigma, "we1_beyond_3_sigma", "one point beyond 3 sigma"},
    {Rule::TwoOf3Beyond2Sigma, "we2_2_of_3_beyond_2_sigma", "2 of 3 points beyond 2 sigma on one side"},
    {Rule::FourOf5Beyond1Sigma, "we3_4_of_5_beyond_1_sigma", "4 of 5 points beyond 1 sigma on one side"},
    {Rule::EightOnOneSide, "we4_8_on_one_side", "8 points in a row on one side of the centre line"},
    {Rule::SixTrending, "trend_6_in_a_row", "6 points in a row rising or falling"},
    {Rule::Ewma, "ewma", "the EWMA (lambda 0.2) beyond its 3-sigma limit"},
};
constexpr std::size_t RuleCount = sizeof Rules / sizeof Rules[0];

const RuleFacts &FactsOf(Rule rule);

constexpr double EwmaLambda = 0.2;
constexpr double EwmaWidth = 3;

// Which rules fired at one point, on each side of the centre line.
struct Signals {
    unsigned above = 0; // bit (1 << Rule)
    unsigned below = 0;
    bool Any() const { return (above | below) != 0; }
    unsigned Side(int side) const { return side > 0 ? above : below; }
};

// The state the rules need: the last few standardised points, two run lengths and the EWMA.
class RuleState {
public:
    RuleState() = default;
    RuleState(double centre, double sigma);
    Signals Add(double value);

    double Centre() const { return centre_; }
    double Sigma() const { return sigma_; }
    double Ewma() const { return ewma_; }
    // Half the width of the EWMA's limits at the last point (it widens towards its asymptote), for
    // the rules' sigma or another one.
    double EwmaHalfWidth() const { return EwmaHalfWidth(sigma_); }
    double EwmaHalfWidth(double sigma) const;

private:
    double centre_ = 0;
    double sigma_ = 1;
    std::array<double, 5> recent_{}; // standardised, newest first
    std::size_t seen_ = 0;
    int sameSide_ = 0;  // signed run length on one side
    int trend_ = 0;     // signed run of rises (+) or falls (-), in steps
    double ewma_ = 0;
    double decay_ = 1;  // (1 - lambda)^(2t), for the limits' start-up
};

} // namespace station::report

#endif
