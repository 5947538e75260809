#pragma once
// Names of table-driven GoogleTest cases: the case's index and its `what`
// text with every character that a test name cannot hold turned into '_'.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testcase {

template <class Case>
std::string NameOf(const testing::TestParamInfo<Case>& info) {
  std::string name = std::to_string(info.index) + "_";
  for (const char* c = info.param.what; *c != '\0'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

}  // namespace testcase
