#pragma once
// Readable, stable names for the cases of a parameterised test, made from the text that tells a case apart:
//   INSTANTIATE_TEST_SUITE_P(Window, TFunctionTest, Values(...), TestSupport::TNameBy<&TFuncCase::Expression>());
//   INSTANTIATE_TEST_SUITE_P(Inputs, TMalformedTest, Values("X:=C/0;", ...), TestSupport::TNameByText());

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace TestSupport {

// "<index>_<text>": letters and digits kept, every other run of bytes one "_", cut to a length CTest shows
// whole. The index keeps two texts that differ only in punctuation apart and never changes with the build.
std::string ParamName(std::string_view Text, size_t Index);

// Names each case by one text member of its parameter.
template <auto Member> struct TNameBy
{
    template <class TParam> std::string operator()(const ::testing::TestParamInfo<TParam>& Info) const
    {
        return ParamName(Info.param.*Member, Info.index);
    }
};

// Names each case by the parameter itself, a text.
struct TNameByText
{
    template <class TParam> std::string operator()(const ::testing::TestParamInfo<TParam>& Info) const
    {
        return ParamName(Info.param, Info.index);
    }
};

} // namespace TestSupport
