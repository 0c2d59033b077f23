#include "formula/formula_compiler.h"

#include <gtest/gtest.h>

#include <string>

#include "formula/formula_args.h"
#include "formula/formula_stream.h"
#include "formula_test_util.h"
#include "platform/os/message_ids.h"

namespace {

TEST(FormulaCompile, Smoke) {
  for (const char* src : {"Length * Width / 144", "12 [ft]", "ROUND(2.5) + Beam(2, 3)", "0.1", "-x^2", "(x) And (y)",
                          "x And y", "$3 * 2", "70000 + 300"}) {
    TestFormula f;
    FormulaErrorRange r;
    Code c = FormulaCompile(f.view, src, &r);
    printf("%-30s %3d  %s  [%s] list=%s\n", src, c, f.Listing().c_str(), f.Vars().c_str(), f.record.called);
  }
}

}  // namespace
