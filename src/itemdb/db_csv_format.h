// The CSV file set of an item database: which files, and the columns of each,
// shared by the importer and the exporter so both speak one format.
//
// Every file is optional on import; the exporter writes all of them. The
// files are read in the order of kCsvFiles, so a file's rows may name
// headings of the files before it (and of the database imported into).
//
//   FILE                 COLUMNS (required in capitals here; names are lower case in the file)
//   divisions.csv        CODE NAME                                   R_DIVISION
//   major_sections.csv   CODE DIVISION NAME                          R_MAJOR_SECTION in DIVISION_TO_MAJOR
//   minor_sections.csv   CODE MAJOR NAME                             R_MINOR_SECTION in MAJOR_TO_MINOR
//   names1.csv           CODE NAME                                   R_MAT_SPEC1
//   names2.csv           CODE PARENT NAME                            R_MAT_SPEC2 in SPEC1_TO_SPEC2
//   names3.csv           CODE PARENT NAME                            R_MAT_SPEC3 in SPEC2_TO_SPEC3
//   classes.csv          NAME                                        R_MAT_CLASS
//   job_costs.csv        NAME                                        R_JOB_COST
//   formulas.csv         CODE NAME TEXT unit options spare           R_TAKEFORM0 or R_TAKEFORM, by fit
//                        var1 unit1 .. var6 unit6
//   items.csv            MINOR CODE DESCRIPTION and every other      R_ITEM in MINOR_TO_ITEM, and in
//                        field (kItemColumns)                        SPEC3_TO_ITEM, CLASS_TO_ITEM and
//                                                                    JOB_COST_TO_ITEM when named
//   assemblies.csv       CODE NAME TEXT unit options                 R_ASSEMBLY
//                        var1 unit1 .. var6 unit6
//   assembly_members.csv ASSEMBLY MINOR CODE DESCRIPTION picked      R_ASSY_MEMBER in ASSEMBLY_TO_ASSY_MEMBER,
//                        unit text                                   in file order
#pragma once

#include <string_view>
#include <vector>

enum CsvFileKind : int {
  kCsvDivisions,
  kCsvMajors,
  kCsvMinors,
  kCsvNames1,
  kCsvNames2,
  kCsvNames3,
  kCsvClasses,
  kCsvJobCosts,
  kCsvFormulas,
  kCsvItems,
  kCsvAssemblies,
  kCsvMembers,
  kCsvFileCount,
};

// File names in import order (the order of CsvFileKind).
inline constexpr const char* kCsvFiles[kCsvFileCount] = {
    "divisions.csv", "major_sections.csv", "minor_sections.csv", "names1.csv", "names2.csv",     "names3.csv",
    "classes.csv",   "job_costs.csv",      "formulas.csv",       "items.csv",  "assemblies.csv", "assembly_members.csv",
};

// The columns of the heading files: code, the parent's code (none for the
// top levels), name.
inline constexpr const char* kHeadingParentColumn[kCsvNames3 + 1] = {
    nullptr, "division", "major", nullptr, "parent", "parent",
};

// formulas.csv, in the order the exporter writes them.
inline const std::vector<std::string_view> kFormulaColumns = {
    "code", "name",  "unit", "options", "text", "var1",  "unit1", "var2",  "unit2",
    "var3", "unit3", "var4", "unit4",   "var5", "unit5", "var6",  "unit6", "spare",
};

// items.csv, in the order the exporter writes them; one column per R_ITEM
// field and three for the optional owners.
//   minor          MIN_SEC, the minor section's code
//   code           ITEM_CODE, 1..5 letters and digits
//   description    DESCRIP
//   takeoff_unit   TAKEOFF_UNIT
//   formula        TAKEOFF_CODE, the code of a takeoff formula; empty or 0 for none
//   labor_mix LABOR_MIX  labor_prod LABOR_PROD (hours per takeoff unit)  labor_rate LABOR_RATE (per hour)
//   mat_unit MAT_UNIT  mat_conv MAT_CONV (material units per takeoff unit)  mat_price MAT_PRICE (per
//   material unit)  mat_waste MAT_WASTE (percent)
//   subcon_price SUBCON_PRICE  equip_mix EQUIP_MIX  equip_prod EQUIP_PROD (hours per takeoff unit)
//   equip_rate EQUIP_RATE (per hour)  other_price OTHER_PRICE
//   price_code     PRICE_CODE1 as FIRST/SECOND
//   price_time     PRICE_UPDATE_TIME, calendar seconds (unsigned); empty or 0 never
//   spare          ITEM_SPARE
//   unused_unit    UNUSED_UNIT, kept as read
//   by_name        code of the third-level "By Name" heading; empty for none
//   class          name of the material class; empty for none
//   job_cost       name of the job cost phase; empty for none
inline const std::vector<std::string_view> kItemColumns = {
    "minor",       "code",       "description", "takeoff_unit", "formula",      "labor_mix", "labor_prod", "labor_rate",
    "mat_unit",    "mat_conv",   "mat_price",   "mat_waste",    "subcon_price", "equip_mix", "equip_prod", "equip_rate",
    "other_price", "price_code", "price_time",  "spare",        "unused_unit",  "by_name",   "class",      "job_cost",
};

// assemblies.csv: the assembly's code (1..5 characters), name, unit, its own
// formula and the variables every member expression shares.
inline const std::vector<std::string_view> kAssemblyColumns = {
    "code", "name",  "unit", "options", "text", "var1",  "unit1", "var2",  "unit2",
    "var3", "unit3", "var4", "unit4",   "var5", "unit5", "var6",  "unit6",
};

// assembly_members.csv: one row per member, in member order; `picked` is
// "yes" for an item chosen at takeoff; `text` the member's quantity
// expression over the assembly's variables.
inline const std::vector<std::string_view> kMemberColumns = {
    "assembly", "minor", "code", "picked", "description", "unit", "text",
};
