// The report's files as a user and a script meet them: CSV tables whose
// manifest says which may be replaced, the units declared once, the HTML
// page's mark, and the checksums the title block and the manifest give.
#include <string>

#include "combine/cli.h"
#include "combine/tests/support.h"
#include "files/sha256.h"
#include "files/units.h"

namespace {

using namespace combine_test;

// FIPS 180-4's examples (one block, two blocks: the padding's length field
// spills into a second block) and a million 'a's; and sha256sum, another
// program, on the example data file.
TEST_F(Folder, Sha256KnownDigests) {
  EXPECT_EQ(audit::sha256_hex(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(audit::sha256_hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(audit::sha256_hex("abcd"
                              "bcde"
                              "cdef"
                              "defg"
                              "efgh"
                              "fghi"
                              "ghij"
                              "hijk"
                              "ijkl"
                              "jklm"
                              "klmn"
                              "lmno"
                              "mnop"
                              "nopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(audit::sha256_hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  examples();
  const Shell sum = shell(dir, "sha256sum dead.dat");
  if (sum.status == 0) {
    EXPECT_EQ(sum.out.substr(0, 64), audit::sha256_hex(slurp(dir / "dead.dat")));
  }
}

TEST_F(Folder, AnEditedTableIsTheUsersAndAnUneditedOneIsReplaced) {
  examples();
  fs::copy_file(kExamples / "portal.combo", dir / "portal.combo");
  const std::string run = kCombine + " portal.combo -o report.txt --csv t";
  ASSERT_EQ(shell(dir, run).status, 0);
  // The header first, nothing above it.
  EXPECT_EQ(slurp(dir / "t" / "reactions.csv").substr(0, 33), "combination,bound,joint,RX,RY,RM\n");
  const std::string manifest = slurp(dir / "t" / "manifest.json");
  EXPECT_NE(manifest.find("{\"file\": \"reactions.csv\", \"sha256\": \"" +
                          audit::sha256_hex(slurp(dir / "t" / "reactions.csv")) + "\""),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("\"combination_file\": {\"file\": \"portal.combo\", \"sha256\": \"" +
                          audit::sha256_hex(slurp(dir / "portal.combo")) + "\"}"),
            std::string::npos);
  // Unedited: replaced, run after run; a table removed is written again.
  ASSERT_EQ(shell(dir, run).status, 0);
  fs::remove(dir / "t" / "end_forces.csv");
  ASSERT_EQ(shell(dir, run).status, 0);
  EXPECT_TRUE(fs::exists(dir / "t" / "end_forces.csv"));
  // A table of an earlier version, its mark on its first line: replaced.
  spill(dir / "t" / "displacements.csv", "# pframe-combine table: displacements of x\na\n");
  ASSERT_EQ(shell(dir, run).status, 0);
  EXPECT_EQ(slurp(dir / "t" / "displacements.csv").substr(0, 12), "combination,");
  // Edited (a spreadsheet saved it): kept, and nothing at all is written.
  const std::string edited = slurp(dir / "t" / "reactions.csv") + "my,own,row,,,\n";
  spill(dir / "t" / "reactions.csv", edited);
  spill(dir / "report.txt", slurp(dir / "report.txt") + "stale\n");
  const Shell refused = shell(dir, run);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("will not write t/reactions.csv: it is not a table as "
                             "pframe-combine wrote it (edited since"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(slurp(dir / "t" / "reactions.csv"), edited);
  EXPECT_NE(slurp(dir / "report.txt").find("stale"), std::string::npos);
  // Moved away, the next run writes the table again.
  fs::rename(dir / "t" / "reactions.csv", dir / "mine.csv");
  EXPECT_EQ(shell(dir, run).status, 0);
  EXPECT_EQ(slurp(dir / "mine.csv"), edited);
}

TEST(Units, ReadAndNamed) {
  audit::Units u;
  std::string why;
  ASSERT_TRUE(audit::parse_units("kN m", u, why));
  EXPECT_EQ(u.of(audit::Dimension::kMoment), "kN·m");
  EXPECT_EQ(u.of(audit::Dimension::kPerLength), "kN/m");
  EXPECT_EQ(u.of(audit::Dimension::kStiffness), "kN·m²");
  EXPECT_EQ(u.after(audit::Dimension::kRotation), " (rad)");
  for (const char* wrong : {"", "kN", "kN m s", "k<N m", "kN,m x"})
    EXPECT_FALSE(audit::parse_units(wrong, u, why)) << wrong;
  EXPECT_EQ(audit::Units{}.after(audit::Dimension::kForce), "");
}

TEST_F(Folder, UnitsDeclaredOnceLabelEveryForm) {
  examples();
  spill(dir / "u.combo", "units kN m\ncase G dead.dat\ncombination C = G\n");
  std::string out, err;
  const std::string plan = (dir / "u.combo").string();
  ASSERT_EQ(combine::run({plan, "--csv", (dir / "t").string()}, out, err), 0) << err;
  EXPECT_EQ(out.substr(out.find('\n') + 1, 21), "Units: force kN, leng");
  EXPECT_NE(out.find("Support reactions, global axes (- where the joint is free); RX, RY "
                     "in kN, RM in kN·m\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(slurp(dir / "t" / "reactions.csv").substr(0, 45),
            "combination,bound,joint,RX (kN),RY (kN),RM (k");
  out.clear();
  ASSERT_EQ(combine::run({plan, "--json"}, out, err), 0) << err;
  EXPECT_NE(out.find("\"units\": {\"force\": \"kN\", \"length\": \"m\""), std::string::npos);
  // The same from the command line; a different one is refused.
  spill(dir / "plain.combo", "case G dead.dat\ncombination C = G\n");
  out.clear();
  ASSERT_EQ(combine::run({(dir / "plain.combo").string(), "--units", "kN m"}, out, err), 0);
  EXPECT_EQ(out.substr(out.find('\n') + 1, 21), "Units: force kN, leng");
  err.clear();
  EXPECT_EQ(combine::run({plan, "--units", "N mm"}, out, err), 2);
  EXPECT_NE(err.find("differs from the units line 1"), std::string::npos) << err;
  // Undeclared: the report says whose units they are.
  out.clear();
  ASSERT_EQ(combine::run({(dir / "plain.combo").string()}, out, err), 0);
  EXPECT_EQ(out.substr(out.find('\n') + 1, 39), "Units: those of the data files (none de");
  // A second units line is a finding at its place.
  spill(dir / "twice.combo", "units kN m\nunits N mm\ncase G dead.dat\ncombination C = G\n");
  err.clear();
  EXPECT_EQ(combine::run({(dir / "twice.combo").string()}, out, err), 1);
  EXPECT_NE(err.find("twice.combo:2:1: error: the units are declared twice"), std::string::npos)
      << err;
}

TEST_F(Folder, TheReportPageIsReplacedOnlyWhenItsOwn) {
  examples();
  fs::copy_file(kExamples / "portal.combo", dir / "portal.combo");
  ASSERT_EQ(shell(dir, kCombine + " portal.combo -o r.txt --html r.html").status, 0);
  EXPECT_EQ(slurp(dir / "r.html").substr(0, 15), "<!DOCTYPE html>");
  ASSERT_EQ(shell(dir, kCombine + " portal.combo -o r.txt --html r.html").status, 0);
  spill(dir / "mine.html", "<!DOCTYPE html>\n<p>mine</p>\n");
  EXPECT_EQ(shell(dir, kCombine + " portal.combo -o r.txt --html mine.html").status, 2);
  EXPECT_EQ(slurp(dir / "mine.html"), "<!DOCTYPE html>\n<p>mine</p>\n");
}

}  // namespace
