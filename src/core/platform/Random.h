#pragma once

#include <QtGlobal>
#include <random>

namespace brassmark {

// A source of uniform random reals. Tests script the draws.
class RandomSource {
public:
    virtual ~RandomSource();
    virtual void seed(quint32 value) = 0;
    // Uniform in [0, 1): 1 itself never comes out.
    virtual double nextReal() = 0;
};

class StdRandomSource final : public RandomSource {
public:
    void seed(quint32 value) override;
    double nextReal() override;

private:
    std::mt19937 engine_;
    std::uniform_real_distribution<double> uniform_{0.0, 1.0};
};

} // namespace brassmark
