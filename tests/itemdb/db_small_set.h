// The CSV file set shared by the import tests.
#pragma once

#include "itemdb/db_import.h"

// A small database worth of files: every kind, calls between formulas (one
// forward), items with and without optional owners.
inline DbImportSource SmallSet() {
  DbImportSource s;
  auto set = [&s](CsvFileKind k, const char* text) {
    s.present[k] = true;
    s.text[k] = text;
  };
  set(kCsvDivisions, "code,name\n3,Concrete\n6,Wood and Plastics\n");
  set(kCsvMajors, "code,division,name\n3300,3,Cast-in-Place Concrete\n6100,6,Rough Carpentry\n");
  set(kCsvMinors, "code,major,name\n3310,3300,Structural Concrete\n6110,6100,Wood Framing\n");
  set(kCsvNames1, "code,name\n1,Concrete\n");
  set(kCsvNames2, "code,parent,name\n101,1,Ready-Mix\n");
  set(kCsvNames3, "code,parent,name\n10101,101,3000 psi Concrete\n");
  set(kCsvClasses, "name\nReady-Mix Concrete\nLumber\n");
  set(kCsvJobCosts, "name\n300 Concrete\n");
  set(kCsvFormulas,
      "code,name,unit,options,text,var1,unit1,var2,unit2,var3,unit3\n"
      "7,Slab Volume,cuyd,,Length * Width * Thickness / 12 / 27,Length,ft,Width,ft,Thickness,in\n"
      "9,Twice a Slab,cuyd,hidden,\"2 * Slab Volume(Length, Width, 4) + Extra(Length * Width / "
      "100)\",Length,ft,Width,ft,,\n"
      "12,Extra,cuyd,smart,$1 * 1,Amount,cuyd,,,,\n"
      "17,Stud Count,each,,ROUNDUP (Wall Length * 12 / 16) + 1,Wall Length,ft,,,,\n");
  set(kCsvItems,
      "minor,code,description,takeoff_unit,formula,labor_mix,labor_prod,labor_rate,mat_unit,mat_conv,mat_price,"
      "mat_waste,price_code,by_name,class,job_cost\n"
      "3310,0010,\"Concrete 3000 psi, slab\",cuyd,7,Laborer,0.28,38.5,cuyd,1,164,5,3310/10,10101,Ready-Mix Concrete,"
      "300 Concrete\n"
      "3310,0020,Concrete 3000 psi: caf\xC3\xA9 \xE2\x82\xAC,cuyd,9,Laborer,0.3,38.5,cuyd,1,164,5,,,,\n"
      "6110,0010,\"Stud 2 x 4, \"\"precut\"\"\",each,17,Carpenter,0.2,52,each,1,4.65,8,,,Lumber,\n"
      "6110,0020,Blocking,lnft,,Carpenter,0.04,52,bdft,1.333,0.94,10,,,,\n");
  set(kCsvAssemblies,
      "code,name,unit,text,var1,unit1,var2,unit2\n"
      "SLAB,\"Slab, 4 in\",sqft,Length * Width,Length,ft,Width,ft\n"
      "EMPTY,No members yet,each,1,,,,\n");
  set(kCsvMembers,
      "assembly,minor,code,picked,description,unit,text\n"
      "SLAB,3310,0010,,Concrete,cuyd,\"Slab Volume(Length, Width, 4)\"\n"
      "SLAB,6110,0020,yes,Edge blocking,lnft,2 * (Length + Width)\n"
      "SLAB,0,,,A note without an item,,\n");
  return s;
}
