#!/usr/bin/env python3
"""Writes the CSV files of the sample item database into this folder.

The headings follow the CSI MasterFormat (1995) divisions and sections; the
unit costs are our own estimates for US work in 2026 (open-shop labor rates
with burden, material at contractor prices before tax). Run it after changing
the tables below and commit the CSV files it writes:

    python3 data/sample/make_sample.py

The CSV formats are described in the README (tarvik-db).
"""
import csv
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# ---- Divisions, major and minor sections -----------------------------------------------------------------------

DIVISIONS = [
    (1, "General Requirements"), (2, "Site Construction"), (3, "Concrete"), (4, "Masonry"), (5, "Metals"),
    (6, "Wood and Plastics"), (7, "Thermal and Moisture Protection"), (8, "Doors and Windows"), (9, "Finishes"),
    (10, "Specialties"), (11, "Equipment"), (12, "Furnishings"), (13, "Special Construction"),
    (14, "Conveying Systems"), (15, "Mechanical"), (16, "Electrical"),
]

# (major code, title, [(minor code, title), ...]); the division is code // 1000.
SECTIONS = [
    (1100, "Summary", [(1110, "Summary of Work")]),
    (1300, "Administrative Requirements", [(1310, "Project Management and Coordination"),
                                           (1320, "Construction Progress Documentation"),
                                           (1330, "Submittal Procedures")]),
    (1400, "Quality Requirements", [(1450, "Quality Control")]),
    (1500, "Temporary Facilities and Controls", [(1510, "Temporary Utilities"), (1520, "Construction Facilities"),
                                                 (1540, "Construction Aids"), (1560, "Barriers and Enclosures"),
                                                 (1580, "Project Identification")]),
    (1700, "Execution Requirements", [(1740, "Cleaning"), (1770, "Closeout Procedures")]),
    (2200, "Site Preparation", [(2220, "Site Demolition"), (2230, "Site Clearing"), (2240, "Dewatering")]),
    (2300, "Earthwork", [(2310, "Grading"), (2315, "Excavation and Fill"), (2360, "Soil Treatment"),
                         (2370, "Erosion and Sedimentation Control")]),
    (2500, "Utility Services", [(2510, "Water Distribution"), (2530, "Sanitary Sewerage")]),
    (2600, "Drainage and Containment", [(2620, "Subdrainage"), (2630, "Storm Drainage")]),
    (2700, "Bases, Ballasts and Pavements", [(2720, "Unbound-Aggregate Courses"), (2740, "Flexible Pavement"),
                                             (2750, "Rigid Pavement"), (2760, "Paving Specialties"),
                                             (2770, "Curbs and Gutters")]),
    (2800, "Site Improvements and Amenities", [(2820, "Fences and Gates"), (2870, "Site Furnishings")]),
    (2900, "Planting", [(2920, "Lawns and Grasses"), (2930, "Exterior Plants")]),
    (3100, "Concrete Forms and Accessories", [(3110, "Structural Cast-in-Place Forms"),
                                              (3150, "Concrete Accessories")]),
    (3200, "Concrete Reinforcement", [(3210, "Reinforcing Steel"), (3220, "Welded Wire Fabric")]),
    (3300, "Cast-in-Place Concrete", [(3310, "Structural Concrete"), (3350, "Concrete Finishing"),
                                      (3370, "Concrete Curing")]),
    (3400, "Precast Concrete", [(3410, "Plant-Precast Structural Concrete"),
                                (3450, "Plant-Precast Architectural Conc")]),
    (3500, "Cementitious Decks and Underlayment", [(3540, "Cementitious Underlayment")]),
    (4050, "Basic Masonry Materials and Methods", [(4060, "Masonry Mortaring"), (4070, "Masonry Grouting"),
                                                   (4080, "Masonry Anchorage and Reinforcing"),
                                                   (4090, "Masonry Accessories")]),
    (4200, "Masonry Units", [(4210, "Clay Masonry Units"), (4220, "Concrete Masonry Units"),
                             (4270, "Glass Masonry Units")]),
    (4400, "Stone", [(4420, "Cut Stone"), (4430, "Rough Stone")]),
    (4700, "Simulated Masonry", [(4720, "Cast Stone")]),
    (4900, "Masonry Restoration and Cleaning", [(4910, "Masonry Restoration"), (4930, "Masonry Cleaning")]),
    (5100, "Structural Metal Framing", [(5120, "Structural Steel"), (5140, "Structural Aluminum")]),
    (5200, "Metal Joists", [(5210, "Steel Joists")]),
    (5300, "Metal Deck", [(5310, "Steel Deck")]),
    (5400, "Cold-Formed Metal Framing", [(5410, "Load-Bearing Metal Studs"), (5420, "Cold-Formed Metal Joists")]),
    (5500, "Metal Fabrications", [(5510, "Metal Stairs"), (5520, "Handrails and Railings"), (5530, "Gratings")]),
    (5700, "Ornamental Metal", [(5720, "Ornamental Handrails and Railings")]),
    (6050, "Basic Wood and Plastic Materials", [(6090, "Wood and Plastic Fastenings")]),
    (6100, "Rough Carpentry", [(6110, "Wood Framing"), (6160, "Sheathing"),
                               (6170, "Prefabricated Structural Wood"), (6180, "Glued-Laminated Construction")]),
    (6200, "Finish Carpentry", [(6220, "Millwork"), (6270, "Closet and Utility Wood Shelving")]),
    (6400, "Architectural Woodwork", [(6410, "Custom Cabinets"), (6420, "Paneling"),
                                      (6430, "Wood Stairs and Railings")]),
    (6600, "Plastic Fabrications", [(6650, "Solid Polymer Fabrications")]),
    (7100, "Damproofing and Waterproofing", [(7110, "Dampproofing"), (7130, "Sheet Waterproofing"),
                                             (7140, "Fluid-Applied Waterproofing")]),
    (7200, "Thermal Protection", [(7210, "Building Insulation"), (7220, "Roof and Deck Insulation"),
                                  (7240, "Exterior Insulation and Finish Sys"), (7260, "Vapor Retarders")]),
    (7300, "Shingles, Roof Tiles and Coverings", [(7310, "Shingles"), (7320, "Roof Tiles")]),
    (7400, "Roofing and Siding Panels", [(7410, "Metal Roof and Wall Panels"), (7460, "Siding")]),
    (7500, "Membrane Roofing", [(7510, "Built-Up Bituminous Roofing"), (7530, "Elastomeric Membrane Roofing"),
                                (7550, "Modified Bitumen Membrane Roofing")]),
    (7600, "Flashing and Sheet Metal", [(7610, "Sheet Metal Roofing"), (7620, "Sheet Metal Flashing and Trim")]),
    (7700, "Roof Specialties and Accessories", [(7710, "Manufactured Roof Specialties"), (7720, "Roof Accessories")]),
    (7800, "Fire and Smoke Protection", [(7810, "Applied Fireproofing"), (7840, "Firestopping")]),
    (7900, "Joint Sealers", [(7920, "Joint Sealants")]),
    (8100, "Metal Doors and Frames", [(8110, "Steel Doors and Frames")]),
    (8200, "Wood and Plastic Doors", [(8210, "Wood Doors")]),
    (8300, "Specialty Doors", [(8330, "Coiling Doors and Grilles"), (8360, "Sectional Overhead Doors")]),
    (8400, "Entrances and Storefronts", [(8410, "Metal-Framed Storefronts"), (8450, "All-Glass Entrances")]),
    (8500, "Windows", [(8520, "Aluminum Windows"), (8550, "Wood Windows"), (8560, "Plastic Windows")]),
    (8700, "Hardware", [(8710, "Door Hardware")]),
    (8800, "Glazing", [(8810, "Glass")]),
    (9100, "Metal Support Assemblies", [(9110, "Non-Load-Bearing Wall Framing"), (9120, "Ceiling Suspension")]),
    (9200, "Plaster and Gypsum Board", [(9220, "Portland Cement Plaster"), (9250, "Gypsum Board")]),
    (9300, "Tile", [(9310, "Ceramic Tile"), (9330, "Quarry Tile")]),
    (9500, "Ceilings", [(9510, "Acoustical Ceilings")]),
    (9600, "Flooring", [(9640, "Wood Flooring"), (9650, "Resilient Flooring"), (9680, "Carpet")]),
    (9700, "Wall Finishes", [(9720, "Wall Coverings")]),
    (9900, "Paints and Coatings", [(9910, "Paints"), (9930, "Stains and Transparent Finishes"),
                                   (9960, "High-Performance Coatings")]),
    (10150, "Compartments and Cubicles", [(10155, "Toilet Compartments")]),
    (10200, "Louvers and Vents", [(10210, "Wall Louvers")]),
    (10400, "Identification Devices", [(10430, "Exterior Signage"), (10440, "Interior Signage")]),
    (10500, "Lockers", [(10505, "Metal Lockers")]),
    (10520, "Fire Protection Specialties", [(10522, "Fire Extinguishers and Cabinets")]),
    (10800, "Toilet, Bath, Laundry Accessories", [(10810, "Toilet Accessories"), (10820, "Bath Accessories")]),
    (11160, "Loading Dock Equipment", [(11161, "Dock Levelers"), (11162, "Dock Bumpers and Seals")]),
    (11400, "Food Service Equipment", [(11420, "Food Preparation Equipment")]),
    (11450, "Residential Equipment", [(11452, "Residential Appliances")]),
    (12300, "Manufactured Casework", [(12350, "Residential Casework"), (12356, "Kitchen Countertops")]),
    (12400, "Furnishings and Accessories", [(12480, "Floor Mats and Frames"), (12490, "Window Treatments")]),
    (12500, "Furniture", [(12510, "Office Furniture")]),
    (12600, "Multiple Seating", [(12610, "Fixed Audience Seating")]),
    (13030, "Special Purpose Rooms", [(13036, "Cold Storage Rooms")]),
    (13120, "Pre-Engineered Structures", [(13121, "Pre-Engineered Buildings")]),
    (13850, "Detection and Alarm", [(13851, "Fire Alarm"), (13852, "Intrusion Detection")]),
    (13900, "Fire Suppression", [(13920, "Fire Pumps"), (13930, "Wet-Pipe Sprinkler Systems"),
                                 (13935, "Dry-Pipe Sprinkler Systems")]),
    (14200, "Elevators", [(14210, "Electric Traction Elevators"), (14240, "Hydraulic Elevators")]),
    (14300, "Escalators and Moving Walks", [(14310, "Escalators")]),
    (14400, "Lifts", [(14420, "Wheelchair Lifts")]),
    (15050, "Basic Mech Materials and Methods", [(15060, "Hangers and Supports"), (15080, "Mechanical Insulation")]),
    (15100, "Building Services Piping", [(15110, "Valves"), (15140, "Domestic Water Piping"),
                                         (15150, "Sanitary Waste and Vent Piping")]),
    (15400, "Plumbing Fixtures and Equipment", [(15410, "Plumbing Fixtures"), (15480, "Domestic Water Heaters")]),
    (15500, "Heat-Generation Equipment", [(15510, "Heating Boilers"), (15530, "Furnaces")]),
    (15700, "HVAC Equipment", [(15730, "Unitary Air-Conditioning Equipment"), (15740, "Heat Pumps")]),
    (15800, "Air Distribution", [(15810, "Ducts"), (15820, "Duct Accessories"), (15830, "Fans"),
                                 (15850, "Air Outlets and Inlets")]),
    (15900, "HVAC Instrumentation and Controls", [(15910, "Control Systems")]),
    (16050, "Basic Elec Materials and Methods", [(16060, "Grounding and Bonding"), (16070, "Hangers and Supports")]),
    (16100, "Wiring Methods", [(16120, "Conductors and Cables"), (16130, "Raceway and Boxes"),
                               (16140, "Wiring Devices")]),
    (16200, "Electrical Power", [(16230, "Generator Assemblies")]),
    (16400, "Low-Voltage Distribution", [(16410, "Enclosed Switches and Breakers"),
                                         (16440, "Switchboards and Panelboards"),
                                         (16460, "Low-Voltage Transformers")]),
    (16500, "Lighting", [(16510, "Interior Luminaires"), (16520, "Exterior Luminaires"),
                         (16530, "Emergency Lighting")]),
    (16700, "Communications", [(16710, "Communications Cabling"), (16770, "Public Address Systems")]),
]

# ---- Crews: labor rates and equipment rates per hour ------------------------------------------------------------

LABOR = {
    "Laborer": 38.5, "Carpenter": 52.0, "Finisher": 49.0, "Ironworker": 61.0, "Rodman": 58.0,
    "Bricklayer": 55.0, "Operator": 60.0, "Driver": 44.0, "Electrician": 64.0, "Plumber": 66.0,
    "Pipefitter": 67.0, "Sheet Metal": 62.0, "Roofer": 45.0, "Painter": 43.0, "Drywall": 50.0,
    "Taper": 48.0, "Tile Setter": 49.0, "Glazier": 54.0, "Insulator": 50.0, "Elevator": 88.0,
    "Sprinkler": 65.0, "Floor Layer": 48.0, "Landscaper": 36.0, "Supervisor": 75.0,
}
EQUIPMENT = {
    "Backhoe": 95.0, "Excavator": 145.0, "Dozer": 160.0, "Loader": 110.0, "Compactor": 55.0,
    "Skid Steer": 70.0, "Crane 50T": 240.0, "Conc Pump": 210.0, "Forklift": 65.0, "Boom Lift": 55.0,
    "Scissor": 35.0, "Paver": 260.0, "Roller": 90.0, "Trencher": 80.0, "Dump Truck": 95.0,
    "Welder": 25.0, "Compressor": 35.0, "Power Trowl": 28.0,
}

# Job cost phases by division.
JOB_COSTS = {
    1: "100 General Conditions", 2: "200 Sitework", 3: "300 Concrete", 4: "400 Masonry", 5: "500 Metals",
    6: "600 Carpentry", 7: "700 Thermal and Moisture", 8: "800 Openings", 9: "900 Finishes",
    10: "1000 Specialties", 11: "1100 Equipment", 12: "1200 Furnishings", 13: "1300 Special Construction",
    14: "1400 Conveying", 15: "1500 Mechanical", 16: "1600 Electrical",
}

# ---- Takeoff formulas ------------------------------------------------------------------------------------------
# (code, name, unit, options, text, [(variable, unit), ...]); the texts are written as
# tarvik-db export prints them, so an export of the sample gives these files back.
FORMULAS = [
    (1, "Count", "each", "", "Count", [("Count", "each")]),
    (2, "Length", "lnft", "", "Length", [("Length", "lnft")]),
    (3, "Rectangular Area", "sqft", "", "Length * Width", [("Length", "ft"), ("Width", "ft")]),
    (4, "Wall Area Less Openings", "sqft", "", "Length * Height - Openings",
     [("Length", "ft"), ("Height", "ft"), ("Openings", "sqft")]),
    (5, "Room Wall Area", "sqft", "", "2 * (Length + Width) * Height - Openings",
     [("Length", "ft"), ("Width", "ft"), ("Height", "ft"), ("Openings", "sqft")]),
    (6, "Room Perimeter", "lnft", "", "2 * (Length + Width)", [("Length", "ft"), ("Width", "ft")]),
    (7, "Slab Volume", "cuyd", "", "Length * Width * Thickness / 12 / 27",
     [("Length", "ft"), ("Width", "ft"), ("Thickness", "in")]),
    (8, "Slab Volume Smart Units", "cuyd", "smart", "Length * Width * Thickness",
     [("Length", "ft"), ("Width", "ft"), ("Thickness", "in")]),
    (9, "Footing Volume", "cuyd", "", "Length * Width * Depth / 144 / 27",
     [("Length", "ft"), ("Width", "in"), ("Depth", "in")]),
    (10, "Wall Volume", "cuyd", "", "Length * Height * Thickness / 12 / 27",
     [("Length", "ft"), ("Height", "ft"), ("Thickness", "in")]),
    (11, "Pier Volume", "cuyd", "", "Count * PI * (Diameter / 24)^2 * Depth / 27",
     [("Count", "each"), ("Diameter", "in"), ("Depth", "ft")]),
    (12, "Excavation Volume", "cuyd", "", "Length * Width * Depth / 27",
     [("Length", "ft"), ("Width", "ft"), ("Depth", "ft")]),
    (13, "Trench Excavation", "cuyd", "", "Length * (Width + Depth * Slope) * Depth / 27",
     [("Length", "ft"), ("Width", "ft"), ("Depth", "ft"), ("Slope", "fact")]),
    (14, "Backfill Compacted", "cuyd", "", "(Excavation - Structure) * 1.15",
     [("Excavation", "cuyd"), ("Structure", "cuyd")]),
    (15, "Aggregate Base Tons", "ton", "", "Area * Depth / 12 / 27 * 1.4", [("Area", "sqft"), ("Depth", "in")]),
    (16, "Asphalt Paving Tons", "ton", "", "Area * Thickness * 0.0555", [("Area", "sqyd"), ("Thickness", "in")]),
    (17, "Stud Count", "each", "", "ROUNDUP (Wall Length * 12 / Spacing) + 1 + Corners * 2",
     [("Wall Length", "ft"), ("Spacing", "in"), ("Corners", "each")]),
    (18, "Joist Count", "each", "", "ROUNDUP (Span Width * 12 / Spacing) + 1", [("Span Width", "ft"), ("Spacing", "in")]),
    (19, "Slab Rebar Length", "lnft", "",
     "(ROUNDUP (Width * 12 / Spacing) + 1) * Length + (ROUNDUP (Length * 12 / Spacing) + 1) * Width",
     [("Length", "ft"), ("Width", "ft"), ("Spacing", "in")]),
    (20, "Rebar Weight", "lb", "", "Bar Length * Weight per Foot * 1.07",
     [("Bar Length", "lnft"), ("Weight per Foot", "lb")]),
    (21, "Roofing Squares", "sq", "", "Length * Width * SQRT (1 + (Pitch / 12)^2) * 1.1 / 100",
     [("Length", "ft"), ("Width", "ft"), ("Pitch", "in")]),
    (22, "Paint Area Coats", "sqft", "", "Area * Coats", [("Area", "sqft"), ("Coats", "each")]),
    (23, "Room Paint Area", "sqft", "", "Room Wall Area(Length, Width, Height, Openings) * Coats",
     [("Length", "ft"), ("Width", "ft"), ("Height", "ft"), ("Openings", "sqft"), ("Coats", "each")]),
    (24, "Floor Area With Waste", "sqft", "", "Rectangular Area(Length, Width) * (1 + Waste / 100)",
     [("Length", "ft"), ("Width", "ft"), ("Waste", "fact")]),
    (25, "Carpet Square Yards", "sqyd", "", "Rectangular Area(Length, Width) * 1.1 / 9",
     [("Length", "ft"), ("Width", "ft")]),
    (26, "CMU Wall Units", "each", "", "ROUNDUP (Wall Area Less Openings(Length, Height, Openings) * 1.125)",
     [("Length", "ft"), ("Height", "ft"), ("Openings", "sqft")]),
    (27, "Brick Count", "each", "", "ROUNDUP (Wall Area * Units per SF * 1.05)",
     [("Wall Area", "sqft"), ("Units per SF", "each")]),
    (28, "Sheathing Sheets", "each", "", "ROUNDUP (Area * 1.08 / 32)", [("Area", "sqft")]),
    (29, "Gypsum Board Area", "sqft", "", "(Room Wall Area(Length, Width, Height, Openings) + Ceiling) * 1.1",
     [("Length", "ft"), ("Width", "ft"), ("Height", "ft"), ("Openings", "sqft"), ("Ceiling", "sqft")]),
    (30, "Fence Posts", "each", "", "ROUNDUP (Fence Length / Post Spacing) + 1",
     [("Fence Length", "lnft"), ("Post Spacing", "ft")]),
    (31, "Pipe Run Length", "lnft", "", "(Horizontal + Vertical) * 1.05 + Fittings * 2",
     [("Horizontal", "ft"), ("Vertical", "ft"), ("Fittings", "each")]),
    (32, "Conduit Run Length", "lnft", "", "Runs * Average Length * 1.15", [("Runs", "each"), ("Average Length", "ft")]),
    (33, "Wire Length", "lnft", "", "Conduit Length * Conductors * 1.1",
     [("Conduit Length", "lnft"), ("Conductors", "each")]),
    (34, "Duct Weight", "lb", "", "Length * 2 * (Width + Height) / 12 * Sheet Weight * 1.15",
     [("Length", "lnft"), ("Width", "in"), ("Height", "in"), ("Sheet Weight", "lb")]),
    (35, "Stair Risers", "each", "", "ROUNDUP (Floor Height / Max Riser)",
     [("Floor Height", "in"), ("Max Riser", "in")]),
    (36, "Siding Area", "sqft", "", "Perimeter * Height + Gables - Openings",
     [("Perimeter", "lnft"), ("Height", "ft"), ("Gables", "sqft"), ("Openings", "sqft")]),
    (37, "Insulation Area", "sqft", "", "Wall Area * (1 - Framing Factor)",
     [("Wall Area", "sqft"), ("Framing Factor", "fact")]),
    (38, "Wall Area Smart Units", "sqft", "smart", "Length * Height", [("Length", "ft"), ("Height", "ft")]),
    (39, "Lawn Area Square Yards", "sqyd", "", "Length * Width / 9", [("Length", "ft"), ("Width", "ft")]),
    (40, "Trim Length With Waste", "lnft", "", "Room Perimeter(Length, Width) * 1.1 - Openings",
     [("Length", "ft"), ("Width", "ft"), ("Openings", "lnft")]),
]
FORMULA_UNIT = {code: unit for code, _, unit, _, _, _ in FORMULAS}
# The formula an item gets by its takeoff unit when its row names none.
DEFAULT_FORMULA = {"each": 1, "lnft": 2, "sqft": 3, "cuyd": 7, "sq": 21, "sqyd": 25, "ton": 15, "lb": 20}

# ---- Items -----------------------------------------------------------------------------------------------------
ITEMS = []
NAMES = {}   # (level1, level2, level3) -> third-level code, filled as items name them
CLASSES = set()


def item(minor, desc, unit, *, labor=None, prod=0.0, mat=None, conv=1.0, price=0.0, waste=0.0, sub=0.0,
         equip=None, eprod=0.0, other=0.0, cls=None, name=None, formula=None):
    assert len(desc) <= 69, desc
    ITEMS.append(dict(minor=minor, desc=desc, unit=unit, labor=labor, prod=prod, mat=mat, conv=conv, price=price,
                      waste=waste, sub=sub, equip=equip, eprod=eprod, other=other, cls=cls, name=name,
                      formula=formula))
    if cls:
        CLASSES.add(cls)


# Division 1
for desc, unit, other, sub in [
    ("Project manager", "week", 3400, 0), ("Project superintendent", "week", 2900, 0),
    ("Field engineer", "week", 2300, 0), ("Scheduling, CPM updates", "mnth", 0, 1450),
    ("Project coordinator", "week", 1600, 0)]:
    item(1310, desc, unit, other=other, sub=sub, name=("General Conditions", "Staff", "Supervision"))
for desc, unit, sub in [("Progress photographs, monthly", "mnth", 350), ("As-built drawings", "lsum", 2800),
                        ("Submittal log and reviews", "mnth", 650)]:
    item(1320 if "photo" in desc or "As-built" in desc else 1330, desc, unit, sub=sub,
         name=("General Conditions", "Documentation", "Records"))
for desc, unit, sub in [("Concrete cylinder tests, set of 4", "each", 180), ("Soil compaction test", "each", 95),
                        ("Special inspection, structural steel", "days", 980),
                        ("Masonry prism test", "each", 420), ("Air barrier field test", "each", 1250)]:
    item(1450, desc, unit, sub=sub, name=("General Conditions", "Testing", "Inspection and Testing"))
for desc, unit, other in [("Temporary power, service and usage", "mnth", 1150), ("Temporary water", "mnth", 240),
                          ("Temporary lighting, per 1000 SF", "mnth", 85), ("Temporary heat, propane", "mnth", 1900),
                          ("Temporary toilet, portable", "mnth", 190)]:
    item(1510, desc, unit, other=other, name=("General Conditions", "Temporary", "Utilities"))
for desc, unit, other in [("Field office trailer 8 x 32", "mnth", 520), ("Storage container 20 ft", "mnth", 165),
                          ("Office equipment and supplies", "mnth", 320), ("Dumpster 30 CY, per haul", "each", 685)]:
    item(1520, desc, unit, other=other, name=("General Conditions", "Temporary", "Facilities"))
for desc, unit, labor, prod, other in [("Scaffolding, frame, erect and dismantle", "sqft", "Carpenter", 0.045, 0.55),
                                       ("Scaffold rental, per 100 SF of face", "mnth", None, 0, 48),
                                       ("Temporary stairs", "each", "Carpenter", 16, 650),
                                       ("Safety railing, cable", "lnft", "Laborer", 0.06, 2.1)]:
    item(1540, desc, unit, labor=labor, prod=prod, other=other, name=("General Conditions", "Temporary", "Aids"))
for desc, unit, labor, prod, mat, price in [("Construction fence, chain link 6 ft, rented", "lnft", "Laborer", 0.05, "lnft", 4.25),
                                            ("Temporary partition, stud and poly", "sqft", "Carpenter", 0.025, "sqft", 1.35),
                                            ("Dust barrier, zip wall", "sqft", "Laborer", 0.012, "sqft", 0.65),
                                            ("Tree protection fence", "lnft", "Laborer", 0.03, "lnft", 1.85)]:
    item(1560, desc, unit, labor=labor, prod=prod, mat=mat, price=price, cls="Temporary Materials",
         name=("General Conditions", "Temporary", "Enclosures"), formula=2 if unit == "lnft" else 3)
item(1580, "Project sign, 4 x 8, painted plywood", "each", labor="Carpenter", prod=6, mat="each", price=480,
     cls="Temporary Materials", name=("General Conditions", "Temporary", "Signs"))
item(1580, "Project sign, printed vinyl banner", "each", sub=650, name=("General Conditions", "Temporary", "Signs"))
for desc, prod in [("Final cleaning, commercial", 0.006), ("Final cleaning, residential", 0.009),
                   ("Daily cleanup, per 1000 SF per week", 2.5), ("Window washing, both sides", 0.012)]:
    item(1740, desc, "sqft" if "1000" not in desc else "week", labor="Laborer", prod=prod,
         name=("General Conditions", "Cleaning", "Cleaning"))
item(1770, "Closeout documents and warranties", "lsum", sub=1800, name=("General Conditions", "Documentation", "Closeout"))
item(1770, "Punch list labor", "days", labor="Carpenter", prod=8, name=("General Conditions", "Documentation", "Closeout"))
item(1110, "Mobilization and demobilization", "lsum", other=6500, equip="Dump Truck", eprod=8,
     name=("General Conditions", "Staff", "Mobilization"))
item(1110, "Permits and fees allowance", "lsum", other=12000, name=("General Conditions", "Staff", "Permits"))

# Division 2
for desc, unit, labor, prod, equip, eprod in [
    ("Demolish concrete slab on grade, 6 in, mesh", "sqft", "Laborer", 0.035, "Skid Steer", 0.012),
    ("Demolish asphalt paving, 4 in", "sqyd", "Laborer", 0.04, "Loader", 0.02),
    ("Demolish concrete curb", "lnft", "Laborer", 0.08, "Backhoe", 0.03),
    ("Demolish wood frame building", "cuft", "Laborer", 0.0025, "Excavator", 0.0012),
    ("Remove chain link fence", "lnft", "Laborer", 0.06, None, 0),
    ("Saw cut concrete, per inch of depth", "lnft", "Laborer", 0.03, "Compressor", 0.03)]:
    item(2220, desc, unit, labor=labor, prod=prod, equip=equip, eprod=eprod, name=("Sitework", "Demolition", "Site Demolition"))
item(2220, "Haul and dispose debris, 10 mi", "cuyd", equip="Dump Truck", eprod=0.08, other=28,
     name=("Sitework", "Demolition", "Disposal"))
for desc, unit, labor, prod, equip, eprod in [
    ("Clear and grub, light brush", "acre", "Operator", 12, "Dozer", 12),
    ("Clear and grub, medium trees", "acre", "Operator", 24, "Dozer", 24),
    ("Strip topsoil 6 in and stockpile", "cuyd", "Operator", 0.015, "Dozer", 0.015),
    ("Tree removal, 12 in diameter", "each", "Laborer", 4, "Loader", 1.5)]:
    item(2230, desc, unit, labor=labor, prod=prod, equip=equip, eprod=eprod, name=("Sitework", "Earthwork", "Clearing"))
item(2240, "Dewatering, pump 4 in, per day", "days", labor="Laborer", prod=2, other=185, name=("Sitework", "Earthwork", "Dewatering"))
item(2240, "Wellpoint system, per header foot per month", "lnft", sub=48, name=("Sitework", "Earthwork", "Dewatering"))
for desc, unit, prod, equip, eprod in [("Rough grading, dozer", "sqyd", 0.004, "Dozer", 0.004),
                                       ("Fine grading, building pad", "sqyd", 0.012, "Skid Steer", 0.008),
                                       ("Fine grading, lawn areas", "sqyd", 0.01, "Skid Steer", 0.006)]:
    item(2310, desc, unit, labor="Operator", prod=prod, equip=equip, eprod=eprod, name=("Sitework", "Earthwork", "Grading"),
         formula=39)
for desc, unit, prod, equip, eprod, formula in [
    ("Bulk excavation, common earth, excavator", "cuyd", 0.02, "Excavator", 0.02, 12),
    ("Footing excavation, backhoe", "cuyd", 0.06, "Backhoe", 0.06, 12),
    ("Trench excavation 2 ft wide, 4 ft deep", "cuyd", 0.07, "Backhoe", 0.07, 13),
    ("Trench excavation 3 ft wide, 6 ft deep", "cuyd", 0.06, "Excavator", 0.06, 13),
    ("Rock excavation, hoe ram", "cuyd", 0.35, "Excavator", 0.35, 12),
    ("Backfill and compact, structural", "cuyd", 0.05, "Compactor", 0.05, 14),
    ("Backfill trench, compacted in lifts", "cuyd", 0.06, "Compactor", 0.06, 14)]:
    item(2315, desc, unit, labor="Operator", prod=prod, equip=equip, eprod=eprod,
         name=("Sitework", "Earthwork", "Excavation"), formula=formula)
for desc, mat, price in [("Imported structural fill, delivered", "cuyd", 26.5), ("Select granular fill", "cuyd", 32),
                         ("Crushed stone fill, 3/4 in", "ton", 34)]:
    item(2315, desc, "cuyd", labor="Operator", prod=0.04, mat=mat, conv=1.0 if mat == "cuyd" else 1.45, price=price,
         waste=10, equip="Loader", eprod=0.03, cls="Aggregates", name=("Sitework", "Aggregates", "Fill"), formula=12)
item(2360, "Soil treatment, termite, under slab", "sqft", sub=0.42, name=("Sitework", "Earthwork", "Soil Treatment"))
item(2360, "Soil treatment, perimeter trench", "lnft", sub=2.1, name=("Sitework", "Earthwork", "Soil Treatment"))
for desc, unit, prod, mat, price in [("Silt fence, installed", "lnft", 0.02, "lnft", 0.95),
                                     ("Straw wattle, 9 in", "lnft", 0.015, "lnft", 2.6),
                                     ("Inlet protection", "each", 0.75, "each", 85),
                                     ("Stabilized construction entrance", "sqyd", 0.05, "ton", 34)]:
    item(2370, desc, unit, labor="Laborer", prod=prod, mat=mat, conv=0.25 if mat == "ton" else 1, price=price,
         cls="Site Materials", name=("Sitework", "Erosion Control", "Erosion Control"))
for size, price, prod in [(4, 38, 0.16), (6, 52, 0.2), (8, 74, 0.24), (12, 128, 0.32)]:
    item(2510, f"Ductile iron water pipe, {size} in, push-on joint", "lnft", labor="Plumber", prod=prod, mat="lnft",
         price=price, waste=3, equip="Excavator", eprod=prod / 2, cls="Pipe and Fittings",
         name=("Sitework", "Utilities", "Water Pipe"), formula=31)
for size, price in [(4, 1850), (6, 2450), (8, 3600)]:
    item(2510, f"Gate valve with box, {size} in", "each", labor="Plumber", prod=3, mat="each", price=price,
         cls="Pipe and Fittings", name=("Sitework", "Utilities", "Water Pipe"))
item(2510, "Fire hydrant assembly", "each", labor="Plumber", prod=8, mat="each", price=4800, equip="Backhoe", eprod=4,
     cls="Pipe and Fittings", name=("Sitework", "Utilities", "Water Pipe"))
for size, price, prod in [(4, 7.8, 0.1), (6, 12.5, 0.12), (8, 19.5, 0.15), (10, 31, 0.18), (12, 42, 0.22)]:
    item(2530, f"PVC sewer pipe SDR 35, {size} in", "lnft", labor="Plumber", prod=prod, mat="lnft", price=price,
         waste=3, equip="Backhoe", eprod=prod / 2, cls="Pipe and Fittings", name=("Sitework", "Utilities", "Sewer Pipe"),
         formula=31)
item(2530, "Precast manhole, 4 ft dia, 8 ft deep", "each", labor="Plumber", prod=10, mat="each", price=3900,
     equip="Excavator", eprod=5, cls="Precast Concrete", name=("Sitework", "Utilities", "Structures"))
item(2530, "Sewer cleanout to grade", "each", labor="Plumber", prod=2, mat="each", price=145,
     cls="Pipe and Fittings", name=("Sitework", "Utilities", "Sewer Pipe"))
for size, price in [(4, 2.4), (6, 4.6)]:
    item(2620, f"Perforated drain pipe with sock, {size} in", "lnft", labor="Laborer", prod=0.05, mat="lnft",
         price=price, waste=5, cls="Pipe and Fittings", name=("Sitework", "Utilities", "Drain Pipe"), formula=2)
item(2620, "Drainage gravel around pipe", "cuyd", labor="Laborer", prod=0.4, mat="ton", conv=1.4, price=36, waste=10,
     cls="Aggregates", name=("Sitework", "Aggregates", "Drain Rock"), formula=12)
for size, price, prod in [(12, 24, 0.2), (15, 31, 0.24), (18, 42, 0.3), (24, 64, 0.38)]:
    item(2630, f"HDPE storm pipe, {size} in", "lnft", labor="Laborer", prod=prod, mat="lnft", price=price, waste=3,
         equip="Excavator", eprod=prod / 2, cls="Pipe and Fittings", name=("Sitework", "Utilities", "Storm Pipe"),
         formula=31)
for desc, price in [("Catch basin, precast 2 x 2 with grate", 1650), ("Area drain, 12 in with grate", 620),
                    ("Curb inlet, precast", 3400)]:
    item(2630, desc, "each", labor="Laborer", prod=6, mat="each", price=price, equip="Backhoe", eprod=3,
         cls="Precast Concrete", name=("Sitework", "Utilities", "Structures"))
for depth, prod in [(4, 0.02), (6, 0.025), (8, 0.03), (12, 0.04)]:
    item(2720, f"Aggregate base course, {depth} in compacted", "sqyd", labor="Operator", prod=prod, mat="ton",
         conv=depth * 0.0518, price=31, waste=8, equip="Roller", eprod=prod, cls="Aggregates",
         name=("Sitework", "Aggregates", "Base Course"), formula=39)
for thick, prod in [(2, 0.015), (3, 0.018), (4, 0.022)]:
    item(2740, f"Asphalt paving, {thick} in, hot mix", "sqyd", labor="Laborer", prod=prod, mat="ton",
         conv=thick * 0.0555, price=98, waste=5, equip="Paver", eprod=prod / 2, cls="Asphalt",
         name=("Sitework", "Paving", "Asphalt"), formula=39)
item(2740, "Asphalt tack coat", "sqyd", labor="Laborer", prod=0.003, mat="gal", conv=0.08, price=4.5,
     cls="Asphalt", name=("Sitework", "Paving", "Asphalt"), formula=39)
item(2740, "Asphalt patching, 4 in", "sqyd", labor="Laborer", prod=0.2, mat="ton", conv=0.22, price=110, waste=10,
     cls="Asphalt", name=("Sitework", "Paving", "Asphalt"), formula=39)
for thick, prod in [(5, 0.012), (6, 0.014), (8, 0.018)]:
    item(2750, f"Concrete paving, {thick} in, 4000 psi, broom finish", "sqft", labor="Finisher", prod=prod,
         mat="cuyd", conv=thick / 12 / 27, price=172, waste=5, equip="Power Trowl", eprod=prod / 3,
         cls="Ready-Mix Concrete", name=("Sitework", "Paving", "Concrete Paving"), formula=3)
for desc, unit, prod, mat, price in [("Pavement striping, 4 in line", "lnft", 0.004, "gal", 32),
                                     ("Parking stall striping", "each", 0.15, "gal", 32),
                                     ("Precast parking bumper", "each", 0.5, "each", 68),
                                     ("Handicap symbol, painted", "each", 0.75, "gal", 32)]:
    item(2760, desc, unit, labor="Laborer", prod=prod, mat=mat,
         conv={"lnft": 0.0025, "each": 0.25}[unit] if mat == "gal" else 1, price=price, cls="Site Materials",
         name=("Sitework", "Paving", "Paving Specialties"))
for desc, prod, conv in [("Concrete curb and gutter, 24 in, machine", 0.06, 0.055),
                         ("Concrete curb, 6 x 18 in, formed", 0.18, 0.028),
                         ("Concrete sidewalk, 4 in", 0.035, 0.0123)]:
    item(2770, desc, "lnft" if "walk" not in desc else "sqft", labor="Finisher", prod=prod, mat="cuyd", conv=conv,
         price=172, waste=5, cls="Ready-Mix Concrete", name=("Sitework", "Paving", "Curbs and Walks"),
         formula=2 if "walk" not in desc else 3)
for height, price, prod in [(4, 14, 0.12), (6, 19, 0.14), (8, 26, 0.16)]:
    item(2820, f"Chain link fence, {height} ft, 9 ga, galvanized", "lnft", labor="Laborer", prod=prod, mat="lnft",
         price=price, waste=2, cls="Fencing", name=("Sitework", "Site Improvements", "Fencing"), formula=2)
for desc, price in [("Chain link gate, single 4 ft", 420), ("Chain link gate, double 12 ft", 1350),
                    ("Fence post, terminal, set in concrete", 95)]:
    item(2820, desc, "each", labor="Laborer", prod=3, mat="each", price=price, cls="Fencing",
         name=("Sitework", "Site Improvements", "Fencing"), formula=30 if "post" in desc else None)
item(2820, "Wood privacy fence, 6 ft cedar", "lnft", labor="Carpenter", prod=0.2, mat="lnft", price=28, waste=5,
     cls="Fencing", name=("Sitework", "Site Improvements", "Fencing"), formula=2)
for desc, price in [("Park bench, 6 ft, steel", 1450), ("Trash receptacle, 32 gal", 980), ("Bike rack, 5 bike", 760),
                    ("Bollard, steel pipe, concrete filled", 540)]:
    item(2870, desc, "each", labor="Laborer", prod=2.5, mat="each", price=price, cls="Site Furnishings",
         name=("Sitework", "Site Improvements", "Site Furnishings"))
for desc, unit, prod, mat, price in [("Seeding, hydroseed with mulch", "sqyd", 0.003, "sqyd", 0.38),
                                     ("Sod, bluegrass, installed", "sqyd", 0.02, "sqyd", 4.1),
                                     ("Topsoil, spread 4 in", "sqyd", 0.01, "cuyd", 34)]:
    item(2920, desc, unit, labor="Landscaper", prod=prod, mat=mat, conv=0.111 if mat == "cuyd" else 1, price=price,
         waste=5, cls="Landscape Materials", name=("Sitework", "Landscaping", "Lawns"), formula=39)
for desc, price, prod in [("Shade tree, 2 in caliper, B and B", 420, 2), ("Shade tree, 3 in caliper, B and B", 680, 3),
                          ("Evergreen tree, 6 ft", 360, 2), ("Shrub, 5 gal", 48, 0.5), ("Shrub, 3 gal", 32, 0.35),
                          ("Perennial, 1 gal", 14, 0.15), ("Mulch, shredded hardwood, 3 in", 0, 0)]:
    if price:
        item(2930, desc, "each", labor="Landscaper", prod=prod, mat="each", price=price, cls="Landscape Materials",
             name=("Sitework", "Landscaping", "Plants"))
    else:
        item(2930, desc, "sqyd", labor="Landscaper", prod=0.02, mat="cuyd", conv=0.083, price=42, waste=5,
             cls="Landscape Materials", name=("Sitework", "Landscaping", "Plants"), formula=39)

# Division 3
for desc, unit, prod, price, formula in [
    ("Forms, continuous footing", "sfca", 0.09, 1.6, None), ("Forms, spread footing", "sfca", 0.1, 1.7, None),
    ("Forms, foundation wall to 8 ft", "sfca", 0.11, 2.1, None), ("Forms, wall over 8 ft", "sfca", 0.13, 2.3, None),
    ("Forms, column, square 16 in", "sfca", 0.15, 2.6, None), ("Forms, elevated slab", "sqft", 0.12, 2.9, 3),
    ("Forms, slab edge to 12 in", "lnft", 0.06, 1.1, 2), ("Forms, grade beam", "sfca", 0.1, 1.9, None),
    ("Forms, beam bottom and sides", "sfca", 0.16, 2.8, None), ("Forms, stair", "sqft", 0.3, 4.2, 3)]:
    item(3110, desc, unit, labor="Carpenter", prod=prod, mat=unit, price=price, waste=10, cls="Formwork",
         name=("Concrete", "Formwork", "Job-Built Forms"), formula=formula)
for size, price in [(8, 14), (10, 18), (12, 24), (16, 38), (24, 72)]:
    item(3110, f"Sonotube column form, {size} in diameter", "vlft", labor="Carpenter", prod=0.12, mat="vlft",
         price=price, waste=5, cls="Formwork", name=("Concrete", "Formwork", "Tube Forms"))
for desc, unit, prod, price in [("Anchor bolt, 3/4 x 18 in, with nut and washer", "each", 0.15, 6.8),
                                ("Expansion joint, 1/2 in premolded, 4 in", "lnft", 0.02, 0.85),
                                ("Waterstop, PVC 6 in", "lnft", 0.06, 3.9), ("Control joint, saw cut", "lnft", 0.015, 0.12),
                                ("Vapor retarder, 15 mil under slab", "sqft", 0.003, 0.22),
                                ("Dowel, smooth, 3/4 x 18 in", "each", 0.1, 2.6), ("Embed plate, 6 x 6", "each", 0.3, 22)]:
    item(3150, desc, unit, labor="Carpenter", prod=prod, mat=unit, price=price, waste=5, cls="Concrete Accessories",
         name=("Concrete", "Accessories", "Accessories"))
for bar, weight in [(3, 0.376), (4, 0.668), (5, 1.043), (6, 1.502), (7, 2.044), (8, 2.67), (9, 3.4), (10, 4.303),
                    (11, 5.313)]:
    item(3210, f"Reinforcing bar #{bar}, A615 grade 60, placed", "lb", labor="Rodman",
         prod=0.014 if bar <= 4 else 0.011 if bar <= 7 else 0.009, mat="lb", price=0.78, waste=5,
         cls="Reinforcing Steel", name=("Concrete", "Reinforcing", "Bar"), formula=20)
for bar, weight in [(4, 0.668), (5, 1.043)]:
    item(3210, f"Reinforcing bar #{bar}, epoxy coated, placed", "lb", labor="Rodman", prod=0.015, mat="lb", price=1.12,
         waste=5, cls="Reinforcing Steel", name=("Concrete", "Reinforcing", "Bar"), formula=20)
item(3210, "Slab rebar #4 at 12 in each way", "lnft", labor="Rodman", prod=0.01, mat="lb", conv=0.668, price=0.78,
     waste=7, cls="Reinforcing Steel", name=("Concrete", "Reinforcing", "Bar"), formula=19)
for desc, price in [("Welded wire fabric 6x6 W1.4xW1.4", 0.32), ("Welded wire fabric 6x6 W2.9xW2.9", 0.55),
                    ("Welded wire fabric 4x4 W4.0xW4.0", 0.98)]:
    item(3220, desc, "sqft", labor="Rodman", prod=0.004, mat="sqft", price=price, waste=10, cls="Reinforcing Steel",
         name=("Concrete", "Reinforcing", "Mesh"), formula=3)
for psi, price in [(2500, 158), (3000, 164), (4000, 172), (5000, 186)]:
    for place, prod, equip, eprod, formula in [("footings, direct chute", 0.3, None, 0, 9),
                                               ("walls, pumped", 0.45, "Conc Pump", 0.06, 10),
                                               ("slab on grade, direct chute", 0.28, None, 0, 7),
                                               ("elevated slab, pumped", 0.4, "Conc Pump", 0.05, 7)]:
        item(3310, f"Concrete {psi} psi, {place}", "cuyd", labor="Laborer", prod=prod, mat="cuyd", price=price,
             waste=5, equip=equip, eprod=eprod, cls="Ready-Mix Concrete",
             name=("Concrete", "Ready-Mix", f"{psi} psi Concrete"), formula=formula)
item(3310, "Concrete piers, 24 in dia, 3000 psi", "cuyd", labor="Laborer", prod=0.6, mat="cuyd", price=164, waste=8,
     cls="Ready-Mix Concrete", name=("Concrete", "Ready-Mix", "3000 psi Concrete"), formula=11)
item(3310, "Concrete slab 4 in, 3000 psi, smart units takeoff", "cuyd", labor="Laborer", prod=0.28, mat="cuyd",
     price=164, waste=5, cls="Ready-Mix Concrete", name=("Concrete", "Ready-Mix", "3000 psi Concrete"), formula=8)
item(3310, "Lightweight concrete, 110 pcf, pumped", "cuyd", labor="Laborer", prod=0.45, mat="cuyd", price=214,
     waste=5, equip="Conc Pump", eprod=0.06, cls="Ready-Mix Concrete", name=("Concrete", "Ready-Mix", "Lightweight"),
     formula=7)
item(3310, "Flowable fill, 100 psi", "cuyd", labor="Laborer", prod=0.15, mat="cuyd", price=118, waste=5,
     cls="Ready-Mix Concrete", name=("Concrete", "Ready-Mix", "Flowable Fill"), formula=12)
for desc, prod, equip, eprod, price in [("Finish slab, steel trowel", 0.018, "Power Trowl", 0.006, 0),
                                        ("Finish slab, broom", 0.012, None, 0, 0),
                                        ("Finish slab, float only", 0.01, "Power Trowl", 0.004, 0),
                                        ("Hardener, dry shake, troweled in", 0.01, None, 0, 0.38),
                                        ("Rub finish walls, carborundum", 0.03, None, 0, 0.05),
                                        ("Sealer, penetrating, sprayed", 0.003, None, 0, 0.22)]:
    item(3350, desc, "sqft", labor="Finisher", prod=prod, mat="sqft" if price else None, price=price,
         waste=5 if price else 0, equip=equip, eprod=eprod, cls="Concrete Accessories" if price else None,
         name=("Concrete", "Finishing", "Slab Finish"), formula=3)
for desc, prod, price in [("Curing compound, sprayed", 0.002, 0.09), ("Curing blanket, insulated, rented", 0.004, 0.14),
                          ("Wet cure, burlap, 7 days", 0.006, 0.11)]:
    item(3370, desc, "sqft", labor="Laborer", prod=prod, mat="sqft", price=price, waste=5,
         cls="Concrete Accessories", name=("Concrete", "Finishing", "Curing"), formula=3)
for desc, unit, sub in [("Hollow core plank, 8 in", "sqft", 14.5), ("Hollow core plank, 12 in", "sqft", 17.8),
                        ("Double tee, 24 in", "sqft", 22), ("Precast beam, inverted tee", "lnft", 410),
                        ("Precast column, 18 x 18", "vlft", 260)]:
    item(3410, desc, unit, sub=sub, name=("Concrete", "Precast", "Structural Precast"), formula=3 if unit == "sqft" else None)
for desc, sub in [("Architectural precast panel, smooth", 58), ("Architectural precast panel, exposed aggregate", 66),
                  ("Precast sill, 8 in", 0)]:
    if sub:
        item(3450, desc, "sqft", sub=sub, name=("Concrete", "Precast", "Architectural Precast"), formula=4)
    else:
        item(3450, desc, "lnft", labor="Bricklayer", prod=0.2, mat="lnft", price=28, waste=3, cls="Precast Concrete",
             name=("Concrete", "Precast", "Architectural Precast"), formula=2)
for thick, price in [("1/2 in", 1.6), ("3/4 in", 2.2), ("1-1/2 in", 3.9)]:
    item(3540, f"Gypsum underlayment, {thick}, pumped", "sqft", labor="Finisher", prod=0.006, mat="sqft", price=price,
         waste=5, cls="Cementitious Products", name=("Concrete", "Underlayment", "Gypsum Underlayment"), formula=3)
item(3540, "Self-leveling cement underlayment, 1/4 in", "sqft", labor="Finisher", prod=0.01, mat="bag", conv=0.02,
     price=42, waste=5, cls="Cementitious Products", name=("Concrete", "Underlayment", "Cement Underlayment"), formula=3)

# Division 4
item(4060, "Masonry mortar, type S, mixed", "cuft", labor="Laborer", prod=0.15, mat="bag", conv=0.45, price=14.5,
     waste=15, cls="Masonry Materials", name=("Masonry", "Mortar and Grout", "Mortar"))
item(4060, "Masonry mortar, type N, mixed", "cuft", labor="Laborer", prod=0.15, mat="bag", conv=0.45, price=13.8,
     waste=15, cls="Masonry Materials", name=("Masonry", "Mortar and Grout", "Mortar"))
for size, conv in [(6, 0.0054), (8, 0.0083), (12, 0.0155)]:
    item(4070, f"Grout CMU cores, {size} in, all cells", "sqft", labor="Bricklayer", prod=0.03, mat="cuyd", conv=conv,
         price=178, waste=10, cls="Masonry Materials", name=("Masonry", "Mortar and Grout", "Grout"), formula=4)
for desc, unit, prod, price in [("Joint reinforcing, ladder, 8 in, every other course", "sqft", 0.004, 0.28),
                                ("Joint reinforcing, truss, 12 in", "lnft", 0.006, 0.52),
                                ("Brick tie, corrugated, galvanized", "each", 0.01, 0.18),
                                ("Reinforcing bar #5 vertical in CMU", "lnft", 0.025, 1.1)]:
    item(4080, desc, unit, labor="Bricklayer", prod=prod, mat=unit, price=price, waste=5, cls="Masonry Materials",
         name=("Masonry", "Accessories", "Reinforcing and Ties"))
for desc, unit, prod, price in [("Through-wall flashing, copper fabric", "sqft", 0.04, 3.4),
                                ("Weep vents, plastic", "each", 0.02, 0.85), ("Control joint, rubber, CMU", "lnft", 0.03, 2.2),
                                ("Cavity drainage mat, 1 in", "sqft", 0.01, 1.45)]:
    item(4090, desc, unit, labor="Bricklayer", prod=prod, mat=unit, price=price, waste=5, cls="Masonry Materials",
         name=("Masonry", "Accessories", "Flashing and Vents"))
for desc, per_sf, price in [("Face brick, modular, running bond", 6.75, 0.82), ("Face brick, norman, running bond", 4.5, 1.15),
                            ("Face brick, utility, running bond", 3.0, 1.55), ("Thin brick veneer, adhered", 6.75, 0.95),
                            ("Common brick, modular, backup", 6.75, 0.58)]:
    item(4210, desc, "sqft", labor="Bricklayer", prod=0.16 if per_sf > 6 else 0.13, mat="each", conv=per_sf,
         price=price, waste=5, cls="Masonry Units", name=("Masonry", "Brick", "Clay Brick"), formula=4)
for size, price, prod in [(4, 1.85, 0.085), (6, 2.25, 0.095), (8, 2.45, 0.105), (10, 3.2, 0.12), (12, 3.75, 0.135)]:
    item(4220, f"Concrete block, {size} x 8 x 16, standard", "sqft", labor="Bricklayer", prod=prod, mat="each",
         conv=1.125, price=price, waste=5, cls="Masonry Units", name=("Masonry", "Block", "Standard CMU"), formula=4)
for size, price in [(8, 3.6), (12, 4.9)]:
    item(4220, f"Concrete block, {size} in, split face", "sqft", labor="Bricklayer", prod=0.12, mat="each", conv=1.125,
         price=price, waste=5, cls="Masonry Units", name=("Masonry", "Block", "Architectural CMU"), formula=4)
    item(4220, f"Concrete block, {size} in, ground face", "sqft", labor="Bricklayer", prod=0.12, mat="each", conv=1.125,
         price=price * 1.35, waste=5, cls="Masonry Units", name=("Masonry", "Block", "Architectural CMU"), formula=4)
item(4220, "Concrete block, 8 in, counted by unit", "each", labor="Bricklayer", prod=0.093, mat="each", price=2.45,
     waste=5, cls="Masonry Units", name=("Masonry", "Block", "Standard CMU"), formula=26)
item(4220, "Bond beam, 8 in, with 2 #5", "lnft", labor="Bricklayer", prod=0.12, mat="lnft", price=6.8, waste=5,
     cls="Masonry Units", name=("Masonry", "Block", "Standard CMU"), formula=2)
for desc, price in [("Glass block, 8 x 8, clear", 38), ("Glass block, 8 x 8, decorative", 46)]:
    item(4270, desc, "sqft", labor="Bricklayer", prod=0.35, mat="sqft", price=price, waste=3, cls="Masonry Units",
         name=("Masonry", "Block", "Glass Block"), formula=4)
for desc, unit, sub in [("Limestone veneer, 4 in, sawn", "sqft", 62), ("Granite veneer, 1-1/4 in, polished", "sqft", 88),
                        ("Limestone sill, 5 in", "lnft", 78), ("Granite coping, 12 in", "lnft", 110)]:
    item(4420, desc, unit, sub=sub, name=("Masonry", "Stone", "Cut Stone"), formula=4 if unit == "sqft" else 2)
for desc, price in [("Fieldstone veneer, random", 18), ("Manufactured stone veneer", 11.5)]:
    item(4430, desc, "sqft", labor="Bricklayer", prod=0.22, mat="sqft", price=price, waste=8, cls="Stone",
         name=("Masonry", "Stone", "Rough Stone"), formula=4)
for desc, unit, price in [("Cast stone sill, 4 x 8 in", "lnft", 32), ("Cast stone coping, 12 in", "lnft", 48),
                          ("Cast stone keystone", "each", 180)]:
    item(4720, desc, unit, labor="Bricklayer", prod=0.25 if unit == "lnft" else 1.5, mat=unit, price=price, waste=3,
         cls="Stone", name=("Masonry", "Stone", "Cast Stone"))
for desc, prod, price in [("Repoint brick, cut and tuck, 1/2 in deep", 0.12, 0.35), ("Replace brick, spot", 0.4, 1.2),
                          ("Crack repair, masonry, epoxy", 0.3, 2.8)]:
    item(4910, desc, "sqft", labor="Bricklayer", prod=prod, mat="sqft", price=price, waste=5, cls="Masonry Materials",
         name=("Masonry", "Restoration", "Restoration"), formula=4)
for desc, prod, price in [("Clean brick, chemical wash", 0.02, 0.12), ("Clean masonry, pressure wash", 0.012, 0.04)]:
    item(4930, desc, "sqft", labor="Laborer", prod=prod, mat="sqft", price=price, cls="Masonry Materials",
         name=("Masonry", "Restoration", "Cleaning"), formula=4)

# Division 5
for desc, price in [("Structural steel, wide flange beams, erected", 3650), ("Structural steel, columns, erected", 3850),
                    ("Structural steel, HSS, erected", 4200), ("Structural steel, angles and channels", 3900),
                    ("Structural steel, moment connections", 5200)]:
    item(5120, desc, "ton", labor="Ironworker", prod=11, mat="ton", price=price - 1400, waste=2, equip="Crane 50T",
         eprod=1.6, cls="Structural Steel", name=("Metals", "Structural Steel", "Framing"))
for desc, unit, prod, price in [("Base plate, 12 x 12 x 3/4", "each", 1.2, 95), ("Shear stud, 3/4 in, field welded", "each", 0.04, 1.6),
                                ("Lintel, loose angle 4 x 4", "lnft", 0.08, 14)]:
    item(5120, desc, unit, labor="Ironworker", prod=prod, mat=unit, price=price, waste=3, cls="Structural Steel",
         name=("Metals", "Structural Steel", "Miscellaneous"))
item(5140, "Aluminum framing, extruded, erected", "lb", labor="Ironworker", prod=0.06, mat="lb", price=5.8, waste=3,
     cls="Structural Steel", name=("Metals", "Structural Steel", "Aluminum"))
item(5140, "Aluminum canopy framing", "sqft", sub=64, name=("Metals", "Structural Steel", "Aluminum"), formula=3)
for desc, price in [("Open web steel joist, K series, 20 ft span", 128), ("Open web steel joist, K series, 30 ft span", 215),
                    ("Open web steel joist, LH series, 50 ft span", 780), ("Joist girder, 40 ft", 2900)]:
    item(5210, desc, "each", labor="Ironworker", prod=1.2 if "girder" not in desc else 5, mat="each", price=price,
         equip="Crane 50T", eprod=0.2 if "girder" not in desc else 0.8, cls="Structural Steel",
         name=("Metals", "Joists and Deck", "Joists"), formula=18)
item(5210, "Joist bridging, horizontal angle", "lnft", labor="Ironworker", prod=0.05, mat="lnft", price=2.6, waste=5,
     cls="Structural Steel", name=("Metals", "Joists and Deck", "Joists"), formula=2)
for desc, price, prod in [("Metal roof deck, 1-1/2 in, 22 ga", 3.1, 0.012), ("Metal roof deck, 1-1/2 in, 20 ga", 3.6, 0.013),
                          ("Metal floor deck, composite 2 in, 20 ga", 4.2, 0.014), ("Metal floor deck, composite 3 in, 18 ga", 5.6, 0.016),
                          ("Metal form deck, 9/16 in, 26 ga", 2.2, 0.01)]:
    item(5310, desc, "sqft", labor="Ironworker", prod=prod, mat="sqft", price=price, waste=5, equip="Crane 50T",
         eprod=0.001, cls="Metal Deck", name=("Metals", "Joists and Deck", "Deck"), formula=3)
for size, price in [("3-5/8 in 18 ga", 1.45), ("6 in 16 ga", 2.6), ("6 in 14 ga", 3.2), ("8 in 14 ga", 3.9)]:
    item(5410, f"Load-bearing metal stud, {size}, 16 in oc", "sqft", labor="Carpenter", prod=0.03, mat="sqft",
         price=price, waste=7, cls="Cold-Formed Framing", name=("Metals", "Cold-Formed Framing", "Load-Bearing Studs"),
         formula=4)
for size, price in [("8 in 16 ga", 3.1), ("10 in 14 ga", 4.3), ("12 in 14 ga", 5.1)]:
    item(5420, f"Cold-formed joist, {size}, 24 in oc", "sqft", labor="Carpenter", prod=0.025, mat="sqft", price=price,
         waste=7, cls="Cold-Formed Framing", name=("Metals", "Cold-Formed Framing", "Joists"), formula=3)
for desc, unit, sub in [("Steel pan stair, 4 ft wide, concrete filled", "each", 1450),
                        ("Steel stair landing, pan type", "sqft", 95), ("Ships ladder, steel", "vlft", 260),
                        ("Steel ladder with cage", "vlft", 210)]:
    item(5510, desc, unit, sub=sub, name=("Metals", "Fabrications", "Stairs and Ladders"),
         formula=35 if unit == "each" else None)
for desc, price, prod in [("Pipe handrail, 1-1/2 in, wall mounted", 38, 0.3), ("Pipe guardrail, 42 in, 2 rail", 92, 0.45),
                          ("Picket railing, steel, painted", 118, 0.5)]:
    item(5520, desc, "lnft", labor="Ironworker", prod=prod, mat="lnft", price=price, waste=3, cls="Metal Fabrications",
         name=("Metals", "Fabrications", "Railings"), formula=2)
for desc, price in [("Steel bar grating, 1-1/4 x 3/16, galvanized", 36), ("Aluminum plank grating", 42),
                    ("Trench grate and frame, 12 in", 0)]:
    if price:
        item(5530, desc, "sqft", labor="Ironworker", prod=0.08, mat="sqft", price=price, waste=5,
             cls="Metal Fabrications", name=("Metals", "Fabrications", "Gratings"), formula=3)
    else:
        item(5530, desc, "lnft", labor="Ironworker", prod=0.25, mat="lnft", price=145, waste=2,
             cls="Metal Fabrications", name=("Metals", "Fabrications", "Gratings"), formula=2)
for desc, sub in [("Stainless steel railing, glass infill", 420), ("Ornamental steel railing, custom", 285),
                  ("Bronze handrail, wall mounted", 210)]:
    item(5720, desc, "lnft", sub=sub, name=("Metals", "Fabrications", "Ornamental Railings"), formula=2)

# Division 6
for desc, unit, prod, price in [("Framing nails, 16d common, 50 lb box", "box", 0, 92),
                                ("Joist hanger, 2 x 10", "each", 0.1, 2.4), ("Hurricane tie, H2.5", "each", 0.06, 0.95),
                                ("Hold-down, HDU5", "each", 0.5, 28), ("Anchor bolt, 1/2 x 10 in, set in concrete", "each", 0.12, 2.1)]:
    if prod:
        item(6090, desc, unit, labor="Carpenter", prod=prod, mat=unit, price=price, waste=3, cls="Fasteners",
             name=("Wood and Plastics", "Fasteners", "Connectors"))
    else:
        item(6090, desc, unit, mat=unit, price=price, cls="Fasteners", name=("Wood and Plastics", "Fasteners", "Nails"))
for member, mbf_per_lf, prod in [("2 x 4", 0.667, 0.018), ("2 x 6", 1.0, 0.02), ("2 x 8", 1.333, 0.024),
                                 ("2 x 10", 1.667, 0.028), ("2 x 12", 2.0, 0.032)]:
    for use in ("wall studs", "floor joists", "rafters"):
        if use == "wall studs" and member not in ("2 x 4", "2 x 6"):
            continue
        if use == "floor joists" and member == "2 x 4":
            continue
        item(6110, f"Framing, {use}, {member}, SPF #2", "lnft", labor="Carpenter",
             prod=prod * (1.0 if use == "wall studs" else 1.15 if use == "floor joists" else 1.35), mat="bdft",
             conv=mbf_per_lf, price=0.88 + 0.04 * mbf_per_lf, waste=10, cls="Lumber",
             name=("Wood and Plastics", "Lumber", "Dimension Lumber"), formula=2)
for member, each_price, formula in [("2 x 4 x 8 ft stud", 4.65, 17), ("2 x 6 x 8 ft stud", 7.3, 17), ("2 x 4 x 10 ft stud", 6.4, 17),
                                    ("2 x 10 x 16 ft joist", 24.5, 18), ("2 x 12 x 16 ft joist", 31, 18)]:
    item(6110, f"Framing, {member}, counted by piece", "each", labor="Carpenter", prod=0.2 if "stud" in member else 0.45,
         mat="each", price=each_price, waste=8, cls="Lumber", name=("Wood and Plastics", "Lumber", "Dimension Lumber"),
         formula=formula)
item(6110, "Wall framing, 2 x 4 at 16 in oc, complete", "sqft", labor="Carpenter", prod=0.045, mat="bdft", conv=1.1,
     price=0.92, waste=10, cls="Lumber", name=("Wood and Plastics", "Lumber", "Dimension Lumber"), formula=4)
item(6110, "Wall framing, 2 x 6 at 16 in oc, complete", "sqft", labor="Carpenter", prod=0.052, mat="bdft", conv=1.65,
     price=0.92, waste=10, cls="Lumber", name=("Wood and Plastics", "Lumber", "Dimension Lumber"), formula=4)
item(6110, "Blocking, 2 x 8, fire blocking", "lnft", labor="Carpenter", prod=0.04, mat="bdft", conv=1.333, price=0.94,
     waste=10, cls="Lumber", name=("Wood and Plastics", "Lumber", "Dimension Lumber"), formula=2)
for member, price in [("4 x 4", 1.45), ("4 x 6", 1.55), ("6 x 6", 1.75)]:
    item(6110, f"Posts, {member}, pressure treated", "lnft", labor="Carpenter", prod=0.05, mat="bdft",
         conv={"4 x 4": 1.333, "4 x 6": 2.0, "6 x 6": 3.0}[member], price=price, waste=5, cls="Lumber",
         name=("Wood and Plastics", "Lumber", "Treated Lumber"), formula=2)
item(6110, "Sill plate, 2 x 6, pressure treated, with gasket", "lnft", labor="Carpenter", prod=0.03, mat="bdft",
     conv=1.0, price=1.35, waste=8, cls="Lumber", name=("Wood and Plastics", "Lumber", "Treated Lumber"), formula=2)
for desc, thick, price in [("Plywood sheathing, CDX", "1/2 in", 1.32), ("Plywood sheathing, CDX", "5/8 in", 1.55),
                           ("Plywood subfloor, T and G", "3/4 in", 1.95), ("OSB sheathing", "7/16 in", 0.82),
                           ("OSB sheathing", "5/8 in", 1.12), ("Zip system wall sheathing", "1/2 in", 1.6),
                           ("Gypsum sheathing, exterior", "5/8 in", 0.95)]:
    item(6160, f"{desc}, {thick}", "sqft", labor="Carpenter", prod=0.013, mat="sqft", price=price, waste=8,
         cls="Plywood and Panels", name=("Wood and Plastics", "Sheet Goods", "Sheathing"), formula=3)
item(6160, "Roof sheathing, OSB 7/16 in, by sheet", "each", labor="Carpenter", prod=0.45, mat="each", price=26.5,
     waste=3, cls="Plywood and Panels", name=("Wood and Plastics", "Sheet Goods", "Sheathing"), formula=28)
for span, price in [(24, 145), (28, 175), (32, 215), (40, 320)]:
    item(6170, f"Wood roof truss, common, {span} ft span, 4/12", "each", labor="Carpenter", prod=1.1 + span / 40,
         mat="each", price=price, waste=1, equip="Crane 50T", eprod=0.12, cls="Engineered Wood",
         name=("Wood and Plastics", "Engineered Wood", "Trusses"), formula=18)
for depth, price in [("9-1/2 in", 3.6), ("11-7/8 in", 4.3), ("14 in", 5.2)]:
    item(6170, f"I-joist, {depth}", "lnft", labor="Carpenter", prod=0.02, mat="lnft", price=price, waste=5,
         cls="Engineered Wood", name=("Wood and Plastics", "Engineered Wood", "I-Joists"), formula=2)
for size, price in [("1-3/4 x 9-1/2 in", 8.4), ("1-3/4 x 11-7/8 in", 10.6), ("3-1/2 x 11-7/8 in", 21)]:
    item(6170, f"LVL beam, {size}", "lnft", labor="Carpenter", prod=0.06, mat="lnft", price=price, waste=5,
         cls="Engineered Wood", name=("Wood and Plastics", "Engineered Wood", "LVL"), formula=2)
for size, price in [("3-1/8 x 12 in", 24), ("5-1/8 x 15 in", 44), ("6-3/4 x 24 in", 92)]:
    item(6180, f"Glulam beam, {size}, industrial", "lnft", labor="Carpenter", prod=0.1, mat="lnft", price=price,
         waste=3, equip="Crane 50T", eprod=0.02, cls="Engineered Wood",
         name=("Wood and Plastics", "Engineered Wood", "Glulam"), formula=2)
for desc, price, prod in [("Base, MDF 3-1/4 in, primed", 1.6, 0.035), ("Base, oak 3-1/4 in", 3.8, 0.04),
                          ("Casing, MDF 2-1/4 in, primed", 1.2, 0.03), ("Crown, MDF 3-5/8 in", 2.4, 0.06),
                          ("Chair rail, pine", 2.1, 0.04), ("Window stool, pine", 5.6, 0.1)]:
    item(6220, desc, "lnft", labor="Carpenter", prod=prod, mat="lnft", price=price, waste=10, cls="Millwork",
         name=("Wood and Plastics", "Finish Carpentry", "Trim"), formula=40)
for desc, price in [("Closet shelf and rod, 12 in", 9.5), ("Utility shelving, 16 in, melamine", 7.8),
                    ("Pantry shelving, 12 in, pine", 11)]:
    item(6270, desc, "lnft", labor="Carpenter", prod=0.15, mat="lnft", price=price, waste=5, cls="Millwork",
         name=("Wood and Plastics", "Finish Carpentry", "Shelving"), formula=2)
for desc, sub in [("Custom base cabinet, plastic laminate", 420), ("Custom upper cabinet, plastic laminate", 310),
                  ("Custom base cabinet, stained maple", 560), ("Custom upper cabinet, stained maple", 410),
                  ("Reception desk, custom", 1650)]:
    item(6410, desc, "lnft", sub=sub, name=("Wood and Plastics", "Casework", "Custom Casework"), formula=2)
for desc, price in [("Wood veneer paneling, 1/4 in, prefinished", 3.6), ("Hardwood plywood paneling, oak", 5.8),
                    ("Wainscot, beadboard, pine", 4.2)]:
    item(6420, desc, "sqft", labor="Carpenter", prod=0.04, mat="sqft", price=price, waste=10, cls="Millwork",
         name=("Wood and Plastics", "Finish Carpentry", "Paneling"), formula=4)
for desc, unit, prod, price in [("Stair stringer, 2 x 12, cut", "each", 1.5, 34), ("Oak stair tread and riser", "each", 1.0, 88),
                                ("Oak handrail with brackets", "lnft", 0.2, 18), ("Balusters, oak, 36 in", "each", 0.3, 14),
                                ("Newel post, oak", "each", 2.5, 165)]:
    item(6430, desc, unit, labor="Carpenter", prod=prod, mat=unit, price=price, waste=3, cls="Millwork",
         name=("Wood and Plastics", "Finish Carpentry", "Stairs"), formula=35 if "tread" in desc else None)
for desc, unit, sub in [("Solid surface countertop, 25 in deep", "lnft", 115), ("Solid surface vanity top with bowl", "each", 680),
                        ("Solid surface window sill", "lnft", 42)]:
    item(6650, desc, unit, sub=sub, name=("Wood and Plastics", "Plastics", "Solid Surface"))

# Division 7
for desc, prod, price in [("Dampproofing, asphalt emulsion, 2 coats", 0.01, 0.32),
                          ("Dampproofing, cementitious, brushed", 0.015, 0.45)]:
    item(7110, desc, "sqft", labor="Laborer", prod=prod, mat="sqft", price=price, waste=5, cls="Waterproofing",
         name=("Thermal and Moisture", "Waterproofing", "Dampproofing"), formula=4)
for desc, price in [("Sheet waterproofing, rubberized asphalt, 60 mil", 2.4), ("Sheet waterproofing, EPDM, 60 mil", 2.1),
                    ("Bentonite waterproofing panels", 2.9), ("Drainage composite, foundation", 1.2)]:
    item(7130, desc, "sqft", labor="Roofer", prod=0.02, mat="sqft", price=price, waste=8, cls="Waterproofing",
         name=("Thermal and Moisture", "Waterproofing", "Sheet Waterproofing"), formula=4)
for desc, price in [("Fluid-applied waterproofing, polyurethane", 2.6), ("Traffic coating, pedestrian", 3.8),
                    ("Liquid air barrier, vapor permeable", 1.9)]:
    item(7140, desc, "sqft", labor="Roofer", prod=0.015, mat="sqft", price=price, waste=5, cls="Waterproofing",
         name=("Thermal and Moisture", "Waterproofing", "Fluid-Applied"), formula=4)
for desc, price, prod in [("Batt insulation, R-13, 3-1/2 in, kraft faced", 0.58, 0.006),
                          ("Batt insulation, R-19, 6-1/4 in, kraft faced", 0.82, 0.007),
                          ("Batt insulation, R-30, 10 in, unfaced", 1.25, 0.008),
                          ("Batt insulation, R-38, 12 in, unfaced", 1.55, 0.009),
                          ("Mineral wool batt, R-15, 3-1/2 in", 1.05, 0.007),
                          ("Sound attenuation batt, 3-1/2 in", 0.62, 0.006),
                          ("Rigid insulation, XPS 1 in, R-5", 0.95, 0.008),
                          ("Rigid insulation, XPS 2 in, R-10", 1.75, 0.009),
                          ("Rigid insulation, polyiso 2 in, foil faced", 1.45, 0.009),
                          ("Spray foam, closed cell, 2 in", 2.6, 0.01), ("Spray foam, open cell, 5-1/2 in", 1.8, 0.01),
                          ("Blown cellulose, attic, R-38", 1.2, 0.004)]:
    item(7210, desc, "sqft", labor="Insulator", prod=prod, mat="sqft", price=price, waste=5, cls="Insulation",
         name=("Thermal and Moisture", "Insulation", "Building Insulation"), formula=37)
for desc, price in [("Roof insulation, polyiso 2 in, R-11.4", 1.55), ("Roof insulation, polyiso 3 in, R-17", 2.2),
                    ("Tapered insulation, polyiso, average 2 in", 2.4), ("Cover board, gypsum 1/2 in", 0.95)]:
    item(7220, desc, "sqft", labor="Roofer", prod=0.008, mat="sqft", price=price, waste=5, cls="Insulation",
         name=("Thermal and Moisture", "Insulation", "Roof Insulation"), formula=3)
for desc, sub in [("EIFS, 1-1/2 in EPS, standard finish", 14.5), ("EIFS, drainable, 2 in EPS", 17.5),
                  ("EIFS, high impact mesh", 19.5)]:
    item(7240, desc, "sqft", sub=sub, name=("Thermal and Moisture", "Insulation", "EIFS"), formula=4)
for desc, price in [("Vapor retarder, polyethylene 6 mil", 0.09), ("Vapor retarder, polyethylene 10 mil", 0.16),
                    ("Building wrap, spun-bonded", 0.22), ("Self-adhered air and vapor barrier", 1.65)]:
    item(7260, desc, "sqft", labor="Carpenter", prod=0.003 if "poly" in desc else 0.006, mat="sqft", price=price,
         waste=10, cls="Insulation", name=("Thermal and Moisture", "Insulation", "Vapor Retarders"), formula=4)
for desc, price, prod in [("Asphalt shingles, 3-tab, 25 yr", 98, 1.6), ("Asphalt shingles, architectural, 30 yr", 128, 1.8),
                          ("Asphalt shingles, architectural, 50 yr", 162, 1.9), ("Cedar shingles, 16 in, 5 in exposure", 520, 4.5),
                          ("Roofing felt, 30 lb", 22, 0.3), ("Ice and water shield", 105, 0.5)]:
    item(7310, desc, "sq", labor="Roofer", prod=prod, mat="sq", price=price, waste=10, cls="Roofing",
         name=("Thermal and Moisture", "Roofing", "Shingles"), formula=21)
for desc, price in [("Clay roof tile, mission", 680), ("Concrete roof tile, flat", 340), ("Slate roofing, 3/16 in", 1050)]:
    item(7320, desc, "sq", labor="Roofer", prod=5.5, mat="sq", price=price, waste=8, cls="Roofing",
         name=("Thermal and Moisture", "Roofing", "Tile and Slate"), formula=21)
for desc, price, prod in [("Standing seam metal roof, 24 ga, painted", 6.8, 0.04), ("Metal wall panel, 24 ga, exposed fastener", 3.9, 0.035),
                          ("Insulated metal wall panel, 3 in", 18, 0.06), ("Corrugated metal roofing, galvanized", 2.9, 0.025)]:
    item(7410, desc, "sqft", labor="Sheet Metal", prod=prod, mat="sqft", price=price, waste=8, cls="Roofing",
         name=("Thermal and Moisture", "Roofing", "Metal Panels"), formula=3 if "roof" in desc else 36)
for desc, price, prod in [("Vinyl siding, double 4 in", 1.65, 0.025), ("Fiber cement lap siding, 8-1/4 in", 2.2, 0.04),
                          ("Cedar bevel siding, 1/2 x 8", 5.8, 0.045), ("Engineered wood lap siding", 2.6, 0.035),
                          ("Fiber cement panel, 4 x 8", 2.4, 0.03), ("Aluminum soffit, vented", 3.1, 0.04)]:
    item(7460, desc, "sqft", labor="Carpenter", prod=prod, mat="sqft", price=price, waste=10, cls="Siding",
         name=("Thermal and Moisture", "Siding", "Siding"), formula=36)
for desc, price in [("Built-up roof, 4 ply, gravel surface", 3.4), ("Built-up roof, 3 ply, cap sheet", 2.9)]:
    item(7510, desc, "sq", labor="Roofer", prod=3.2, mat="sq", price=price * 100, waste=5, equip="Forklift", eprod=0.25,
         cls="Roofing", name=("Thermal and Moisture", "Roofing", "Built-Up"), formula=21)
for desc, price in [("EPDM roofing, 60 mil, fully adhered", 210), ("EPDM roofing, 45 mil, ballasted", 160),
                    ("TPO roofing, 60 mil, mechanically fastened", 195), ("PVC roofing, 60 mil, fully adhered", 265)]:
    item(7530, desc, "sq", labor="Roofer", prod=2.6, mat="sq", price=price, waste=8, equip="Forklift", eprod=0.2,
         cls="Roofing", name=("Thermal and Moisture", "Roofing", "Single-Ply"), formula=21)
for desc, price in [("Modified bitumen, SBS 2 ply, torch applied", 240), ("Modified bitumen, APP cap sheet", 180)]:
    item(7550, desc, "sq", labor="Roofer", prod=3.0, mat="sq", price=price, waste=8, cls="Roofing",
         name=("Thermal and Moisture", "Roofing", "Modified Bitumen"), formula=21)
for desc, price in [("Copper roofing, standing seam, 16 oz", 19), ("Zinc roofing, flat lock", 24)]:
    item(7610, desc, "sqft", labor="Sheet Metal", prod=0.09, mat="sqft", price=price, waste=10, cls="Sheet Metal",
         name=("Thermal and Moisture", "Sheet Metal", "Sheet Metal Roofing"), formula=3)
for desc, price, prod in [("Drip edge, aluminum", 1.1, 0.015), ("Step flashing, aluminum", 0.9, 0.03),
                          ("Counter flashing, galvanized 24 ga", 3.4, 0.06), ("Coping, prefinished metal, 12 in", 14, 0.12),
                          ("Gravel stop, aluminum", 6.5, 0.08), ("Valley flashing, 24 in galvanized", 4.6, 0.05)]:
    item(7620, desc, "lnft", labor="Sheet Metal", prod=prod, mat="lnft", price=price, waste=10, cls="Sheet Metal",
         name=("Thermal and Moisture", "Sheet Metal", "Flashing and Trim"), formula=2)
for desc, unit, price, prod in [("Gutter, aluminum K-style 5 in", "lnft", 5.4, 0.06), ("Downspout, aluminum 2 x 3", "lnft", 4.1, 0.05),
                                ("Roof drain, cast iron 4 in", "each", 420, 3), ("Ridge vent, shingle over", "lnft", 4.8, 0.04),
                                ("Scupper, prefinished", "each", 185, 1.5)]:
    item(7710, desc, unit, labor="Sheet Metal", prod=prod, mat=unit, price=price, waste=5 if unit == "lnft" else 0,
         cls="Sheet Metal", name=("Thermal and Moisture", "Roof Specialties", "Roof Specialties"))
for desc, price in [("Roof hatch, 30 x 36 in", 1450), ("Skylight, fixed, 2 x 4 ft", 780), ("Smoke vent, 4 x 8 ft", 4200),
                    ("Curb for rooftop unit, prefabricated", 690)]:
    item(7720, desc, "each", labor="Carpenter", prod=4, mat="each", price=price, cls="Roof Accessories",
         name=("Thermal and Moisture", "Roof Specialties", "Roof Accessories"))
for desc, sub in [("Spray fireproofing, cementitious, 1 hr beams", 2.4), ("Spray fireproofing, cementitious, 2 hr columns", 3.6),
                  ("Intumescent fireproofing, 1 hr", 9.5)]:
    item(7810, desc, "sqft", sub=sub, name=("Thermal and Moisture", "Fire Protection", "Fireproofing"), formula=3)
for desc, price, prod in [("Firestop, pipe penetration to 4 in", 28, 0.4), ("Firestop, cable bundle", 22, 0.35),
                          ("Firestop, joint system, head of wall", 8.5, 0.08)]:
    item(7840, desc, "each" if "joint" not in desc else "lnft", labor="Insulator", prod=prod,
         mat="each" if "joint" not in desc else "lnft", price=price, waste=5, cls="Sealants",
         name=("Thermal and Moisture", "Fire Protection", "Firestopping"))
for desc, price, prod in [("Sealant, silicone, 1/2 x 1/2 in", 0.75, 0.03), ("Sealant, polyurethane, 1/2 x 1/2 in", 0.62, 0.03),
                          ("Sealant, acrylic latex, interior", 0.28, 0.02), ("Backer rod, 5/8 in", 0.12, 0.01),
                          ("Sealant, polyurethane, 1 x 1/2 in", 1.15, 0.04)]:
    item(7920, desc, "lnft", labor="Painter", prod=prod, mat="lnft", price=price, waste=10, cls="Sealants",
         name=("Thermal and Moisture", "Sealants", "Joint Sealants"), formula=2)

# Division 8
for desc, price in [("Hollow metal frame, 3 x 7, 16 ga, knock-down", 210), ("Hollow metal frame, 3 x 7, 16 ga, welded", 285),
                    ("Hollow metal frame, 6 x 7 pair, 16 ga", 390), ("Hollow metal door, 3 x 7, 18 ga, flush", 460),
                    ("Hollow metal door, 3 x 7, 16 ga, insulated", 560), ("Hollow metal door, 3 x 7, with vision lite", 640),
                    ("Fire-rated hollow metal door, 90 min", 720)]:
    item(8110, desc, "each", labor="Carpenter", prod=2.0 if "frame" in desc else 1.5, mat="each", price=price,
         cls="Doors and Frames", name=("Openings", "Doors", "Hollow Metal"), formula=1)
for desc, price in [("Wood door, flush, hollow core, 3 x 6-8", 95), ("Wood door, flush, solid core birch, 3 x 7", 260),
                    ("Wood door, solid core oak, 3 x 7", 340), ("Wood door, 6 panel pine, 2-8 x 6-8", 280),
                    ("Wood door, 20 min fire rated, 3 x 7", 410), ("Bifold door, 4 ft, louvered", 190),
                    ("Prehung interior door, hollow core", 165), ("Prehung exterior door, fiberglass", 620),
                    ("Wood door frame, pine, interior", 85)]:
    item(8210, desc, "each", labor="Carpenter", prod=1.8, mat="each", price=price, cls="Doors and Frames",
         name=("Openings", "Doors", "Wood Doors"), formula=1)
for desc, sub in [("Coiling overhead door, 10 x 10, manual", 4200), ("Coiling overhead door, 12 x 12, motorized", 6900),
                  ("Coiling counter shutter, 8 x 4", 2400), ("Coiling security grille, 10 x 8", 3800)]:
    item(8330, desc, "each", sub=sub, name=("Openings", "Doors", "Overhead Doors"))
for desc, sub in [("Sectional overhead door, 9 x 7, steel insulated", 1650), ("Sectional overhead door, 16 x 7, steel", 2350),
                  ("Sectional overhead door, 12 x 14, commercial", 4600), ("Door operator, residential", 520)]:
    item(8360, desc, "each", sub=sub, name=("Openings", "Doors", "Overhead Doors"))
for desc, sub, unit in [("Storefront, aluminum, thermally broken, glazed", 72, "sqft"),
                        ("Storefront entrance door, pair, with hardware", 6800, "each"),
                        ("Storefront entrance door, single, with hardware", 3900, "each"),
                        ("Curtain wall, aluminum, unitized", 118, "sqft")]:
    item(8410, desc, unit, sub=sub, name=("Openings", "Storefronts", "Aluminum Storefront"),
         formula=4 if unit == "sqft" else None)
for desc, sub in [("All-glass entrance, single door, patch fittings", 8200), ("Automatic sliding entrance, bi-parting", 16500)]:
    item(8450, desc, "each", sub=sub, name=("Openings", "Storefronts", "Glass Entrances"))
for desc, price, prod in [("Aluminum window, fixed, 3 x 4 ft", 420, 1.5), ("Aluminum window, single hung, 3 x 5 ft", 560, 1.8),
                          ("Aluminum window, horizontal slider, 4 x 3 ft", 480, 1.6), ("Aluminum window, commercial, per SF", 58, 0.12)]:
    item(8520, desc, "each" if "per SF" not in desc else "sqft", labor="Glazier", prod=prod,
         mat="each" if "per SF" not in desc else "sqft", price=price, cls="Windows and Glass",
         name=("Openings", "Windows", "Aluminum Windows"))
for desc, price in [("Wood window, double hung, 3 x 5 ft, clad", 780), ("Wood window, casement, 2 x 4 ft, clad", 690),
                    ("Wood window, picture, 5 x 4 ft, clad", 920), ("Wood window, awning, 3 x 2 ft, clad", 560)]:
    item(8550, desc, "each", labor="Carpenter", prod=2.0, mat="each", price=price, cls="Windows and Glass",
         name=("Openings", "Windows", "Wood Windows"), formula=1)
for desc, price in [("Vinyl window, double hung, 3 x 5 ft", 340), ("Vinyl window, slider, 5 x 4 ft", 390),
                    ("Vinyl window, casement, 2 x 4 ft", 360), ("Vinyl patio door, 6 ft slider", 1250)]:
    item(8560, desc, "each", labor="Carpenter", prod=1.6 if "door" not in desc else 3.5, mat="each", price=price,
         cls="Windows and Glass", name=("Openings", "Windows", "Vinyl Windows"), formula=1)
for desc, price, prod in [("Hinges, butt, 4-1/2 in, ball bearing, pair", 48, 0.3), ("Lockset, cylindrical, grade 2", 185, 1.0),
                          ("Lockset, mortise, grade 1", 520, 1.8), ("Passage set, lever, grade 2", 115, 0.8),
                          ("Panic device, rim type", 680, 2.0), ("Door closer, surface, grade 1", 260, 1.2),
                          ("Kick plate, stainless, 10 x 34", 62, 0.3), ("Door stop, wall mounted", 18, 0.2),
                          ("Threshold, aluminum, 36 in", 48, 0.5), ("Weatherstripping, door set", 65, 0.75),
                          ("Key cabinet, 100 hook", 320, 1.0)]:
    item(8710, desc, "each", labor="Carpenter", prod=prod, mat="each", price=price, cls="Hardware",
         name=("Openings", "Hardware", "Door Hardware"), formula=1)
for desc, price, prod in [("Glass, float 1/4 in, clear", 11, 0.06), ("Glass, tempered 1/4 in, clear", 18, 0.07),
                          ("Insulating glass unit, 1 in, low-E", 26, 0.09), ("Laminated glass, 9/16 in", 32, 0.09),
                          ("Mirror, 1/4 in, polished edges", 14, 0.08), ("Spandrel glass, 1/4 in", 22, 0.08)]:
    item(8810, desc, "sqft", labor="Glazier", prod=prod, mat="sqft", price=price, waste=5, cls="Windows and Glass",
         name=("Openings", "Glazing", "Glass"), formula=3)

# Division 9
for size, price, prod in [("3-5/8 in 25 ga", 0.78, 0.018), ("3-5/8 in 20 ga", 1.1, 0.02), ("6 in 20 ga", 1.45, 0.022),
                          ("2-1/2 in 25 ga", 0.62, 0.017), ("1-5/8 in 25 ga", 0.52, 0.016)]:
    item(9110, f"Metal stud partition, {size}, 16 in oc", "sqft", labor="Drywall", prod=prod, mat="sqft", price=price,
         waste=5, cls="Drywall Materials", name=("Finishes", "Framing", "Metal Studs"), formula=4)
item(9110, "Furring channel, 7/8 in, 16 in oc", "sqft", labor="Drywall", prod=0.015, mat="sqft", price=0.42, waste=5,
     cls="Drywall Materials", name=("Finishes", "Framing", "Metal Studs"), formula=4)
for desc, price, prod in [("Ceiling suspension, gypsum board grid", 1.6, 0.025), ("Ceiling framing, black iron", 1.9, 0.035),
                          ("Soffit framing, metal stud", 1.4, 0.04)]:
    item(9120, desc, "sqft", labor="Drywall", prod=prod, mat="sqft", price=price, waste=5, cls="Drywall Materials",
         name=("Finishes", "Framing", "Ceiling Framing"), formula=3)
for desc, price, prod in [("Portland cement plaster, 3 coat, on lath", 3.6, 0.09), ("Stucco, 2 coat over masonry", 1.9, 0.06),
                          ("Metal lath, 3.4 lb, galvanized", 0.95, 0.015)]:
    item(9220, desc, "sqft", labor="Taper", prod=prod, mat="sqft", price=price, waste=10, cls="Plaster",
         name=("Finishes", "Plaster", "Cement Plaster"), formula=4)
for desc, price, prod in [("Gypsum board, 1/2 in, regular, screwed", 0.52, 0.013), ("Gypsum board, 5/8 in, type X", 0.62, 0.014),
                          ("Gypsum board, 5/8 in, moisture resistant", 0.78, 0.015), ("Gypsum board, 1/2 in, ceiling, sag resistant", 0.6, 0.016),
                          ("Cement backer board, 1/2 in", 1.25, 0.02), ("Abuse resistant gypsum board, 5/8 in", 1.3, 0.016)]:
    item(9250, desc, "sqft", labor="Drywall", prod=prod, mat="sqft", price=price, waste=10, cls="Drywall Materials",
         name=("Finishes", "Gypsum Board", "Board"), formula=29)
for desc, level, prod in [("Taping and finishing, level 4", 4, 0.014), ("Taping and finishing, level 5", 5, 0.018),
                          ("Taping and finishing, level 2, fire tape", 2, 0.008)]:
    item(9250, desc, "sqft", labor="Taper", prod=prod, mat="sqft", price=0.06 + 0.02 * level, waste=5,
         cls="Drywall Materials", name=("Finishes", "Gypsum Board", "Finishing"), formula=29)
item(9250, "Corner bead, metal", "lnft", labor="Drywall", prod=0.02, mat="lnft", price=0.45, waste=10,
     cls="Drywall Materials", name=("Finishes", "Gypsum Board", "Finishing"), formula=2)
for desc, price, prod in [("Ceramic wall tile, 4-1/4 in, thin set", 3.8, 0.11), ("Ceramic floor tile, 12 x 12, thin set", 3.2, 0.09),
                          ("Porcelain floor tile, 24 x 24, thin set", 5.6, 0.1), ("Porcelain mosaic, 2 x 2, thin set", 7.4, 0.14),
                          ("Tile base, ceramic cove", 0, 0.08), ("Glass tile, 1 x 1, backsplash", 18, 0.18)]:
    if price:
        item(9310, desc, "sqft", labor="Tile Setter", prod=prod, mat="sqft", price=price, waste=10, cls="Tile",
             name=("Finishes", "Tile", "Ceramic Tile"), formula=24 if "floor" in desc or "mosaic" in desc else 4)
    else:
        item(9310, desc, "lnft", labor="Tile Setter", prod=prod, mat="lnft", price=4.8, waste=8, cls="Tile",
             name=("Finishes", "Tile", "Ceramic Tile"), formula=6)
for desc, price in [("Quarry tile floor, 6 x 6, mortar set", 4.6), ("Quarry tile base, 6 in cove", 0)]:
    if price:
        item(9330, desc, "sqft", labor="Tile Setter", prod=0.12, mat="sqft", price=price, waste=8, cls="Tile",
             name=("Finishes", "Tile", "Quarry Tile"), formula=24)
    else:
        item(9330, desc, "lnft", labor="Tile Setter", prod=0.1, mat="lnft", price=6.2, waste=8, cls="Tile",
             name=("Finishes", "Tile", "Quarry Tile"), formula=6)
for desc, price, prod in [("Acoustical ceiling, 2 x 4 mineral fiber, exposed grid", 2.1, 0.018),
                          ("Acoustical ceiling, 2 x 2 tegular, exposed grid", 3.2, 0.022),
                          ("Acoustical ceiling, 2 x 2 high NRC", 4.6, 0.024),
                          ("Suspension grid only, 15/16 in", 1.15, 0.012), ("Acoustical tile, 12 x 12, glued", 2.4, 0.025),
                          ("Ceiling tile replacement, 2 x 4", 1.3, 0.008)]:
    item(9510, desc, "sqft", labor="Carpenter", prod=prod, mat="sqft", price=price, waste=5, cls="Ceilings",
         name=("Finishes", "Ceilings", "Acoustical"), formula=3)
for desc, price, prod in [("Oak strip flooring, 3/4 x 2-1/4 in, unfinished", 5.6, 0.05), ("Maple strip flooring, 3/4 in", 6.8, 0.055),
                          ("Engineered wood flooring, prefinished", 6.2, 0.04), ("Sand and finish wood floor, 3 coats", 0.65, 0.025),
                          ("Bamboo flooring, strand woven", 5.2, 0.045)]:
    item(9640, desc, "sqft", labor="Floor Layer", prod=prod, mat="sqft", price=price, waste=8, cls="Flooring",
         name=("Finishes", "Flooring", "Wood Flooring"), formula=24)
for desc, unit, price, prod in [("Vinyl composition tile, 12 x 12, 1/8 in", "sqft", 1.35, 0.016),
                                ("Luxury vinyl plank, 20 mil wear layer", "sqft", 3.6, 0.022),
                                ("Sheet vinyl, commercial, heat welded", "sqft", 4.2, 0.03),
                                ("Rubber tile, 24 x 24, 1/8 in", "sqft", 6.4, 0.025),
                                ("Rubber base, 4 in, coved", "lnft", 1.35, 0.025),
                                ("Rubber stair tread, with riser", "each", 58, 0.5),
                                ("Linoleum sheet, 2.5 mm", "sqft", 4.9, 0.03),
                                ("Floor leveling compound, feathered", "sqft", 0.45, 0.01)]:
    item(9650, desc, unit, labor="Floor Layer", prod=prod, mat=unit, price=price, waste=7, cls="Flooring",
         name=("Finishes", "Flooring", "Resilient Flooring"),
         formula={"sqft": 24, "lnft": 40, "each": 35}[unit])
for desc, price, prod in [("Carpet tile, commercial, 24 x 24", 28, 0.12), ("Broadloom carpet, commercial, glue down", 32, 0.14),
                          ("Broadloom carpet, residential, with pad", 38, 0.16), ("Walk-off carpet tile", 44, 0.12),
                          ("Carpet pad, 7/16 in rebond", 5.2, 0.03)]:
    item(9680, desc, "sqyd", labor="Floor Layer", prod=prod, mat="sqyd", price=price, waste=8, cls="Flooring",
         name=("Finishes", "Flooring", "Carpet"), formula=25)
for desc, price, prod in [("Vinyl wall covering, type II, 20 oz", 1.95, 0.02), ("Vinyl wall covering, type I", 1.35, 0.018),
                          ("Fabric wall panel, acoustical, 1 in", 14, 0.05), ("Wallpaper, residential, prepasted", 1.6, 0.02)]:
    item(9720, desc, "sqft", labor="Painter", prod=prod, mat="sqft", price=price, waste=12, cls="Wall Coverings",
         name=("Finishes", "Wall Finishes", "Wall Coverings"), formula=5)
for desc, conv, price, prod, formula in [
    ("Paint walls, latex, primer and 2 coats, roller", 0.0075, 38, 0.011, 5),
    ("Paint walls, latex, 1 coat, roller", 0.0028, 36, 0.0045, 22),
    ("Paint ceilings, latex, 2 coats", 0.0055, 34, 0.013, 3),
    ("Paint doors and frames, enamel, 2 coats", 0.25, 52, 1.2, 1),
    ("Paint trim, enamel, 2 coats", 0.004, 52, 0.02, 40),
    ("Paint masonry, block filler and 2 coats", 0.012, 42, 0.014, 4),
    ("Paint exterior siding, 2 coats", 0.0065, 48, 0.012, 36),
    ("Paint steel, shop primed, 1 coat touch-up", 0.003, 58, 0.008, 3),
    ("Paint room walls by coats, latex", 0.0028, 36, 0.0045, 23),
    ("Paint gypsum board, primer only", 0.0035, 28, 0.004, 29),
    ("Epoxy floor paint, 2 coats", 0.006, 95, 0.012, 3),
    ("Paint exposed structure, dryfall, sprayed", 0.005, 44, 0.006, 3)]:
    item(9910, desc, FORMULA_UNIT[formula], labor="Painter", prod=prod, mat="gal", conv=conv,
         price=price, waste=10, cls="Paint", name=("Finishes", "Painting", "Paint"),
         formula=formula)
for desc, conv, price, prod in [("Stain and seal wood trim", 0.004, 46, 0.02), ("Clear finish, polyurethane, 3 coats", 0.009, 62, 0.025),
                                ("Stain wood siding, 1 coat", 0.004, 44, 0.008)]:
    item(9930, desc, "sqft" if "trim" not in desc else "lnft", labor="Painter", prod=prod, mat="gal", conv=conv,
         price=price, waste=10, cls="Paint", name=("Finishes", "Painting", "Stains"),
         formula=3 if "trim" not in desc else 40)
for desc, conv, price, prod in [("Epoxy coating, high build, 2 coats", 0.01, 120, 0.018), ("Urethane coating, steel, 2 coats", 0.008, 110, 0.016),
                                ("Elastomeric wall coating", 0.012, 68, 0.012), ("Anti-graffiti coating", 0.004, 140, 0.008)]:
    item(9960, desc, "sqft", labor="Painter", prod=prod, mat="gal", conv=conv, price=price, waste=10, cls="Paint",
         name=("Finishes", "Painting", "Coatings"), formula=22)

# Division 10
for desc, sub in [("Toilet partition, powder coated steel, floor mounted", 1150), ("Toilet partition, solid plastic", 1650),
                  ("Toilet partition, stainless steel", 2400), ("Urinal screen, solid plastic", 420),
                  ("ADA toilet compartment, plastic", 1900)]:
    item(10155, desc, "each", sub=sub, name=("Specialties", "Compartments", "Toilet Partitions"))
for desc, price in [("Wall louver, aluminum, 4 in, stationary", 48), ("Wall louver, aluminum, 6 in, drainable", 72),
                    ("Door louver, 24 x 24", 0)]:
    if price:
        item(10210, desc, "sqft", labor="Sheet Metal", prod=0.3, mat="sqft", price=price, cls="Specialties",
             name=("Specialties", "Louvers", "Louvers"), formula=3)
    else:
        item(10210, desc, "each", labor="Carpenter", prod=0.75, mat="each", price=110, cls="Specialties",
             name=("Specialties", "Louvers", "Louvers"))
for desc, sub in [("Building letters, aluminum, 12 in", 145), ("Monument sign, masonry, lighted", 9800),
                  ("Pylon sign, illuminated", 24000)]:
    item(10430, desc, "each", sub=sub, name=("Specialties", "Signage", "Exterior Signage"))
for desc, price in [("Room sign, ADA, with braille", 68), ("Directory board, 36 x 24", 780), ("Evacuation map, framed", 120),
                    ("Restroom sign, ADA", 58)]:
    item(10440, desc, "each", labor="Carpenter", prod=0.4, mat="each", price=price, cls="Specialties",
         name=("Specialties", "Signage", "Interior Signage"))
for desc, price in [("Metal locker, single tier, 12 x 15 x 72", 310), ("Metal locker, double tier, 12 x 15 x 36", 330),
                    ("Locker bench, hardwood, 6 ft", 420)]:
    item(10505, desc, "each", labor="Carpenter", prod=1.0, mat="each", price=price, cls="Specialties",
         name=("Specialties", "Lockers", "Lockers"))
for desc, price, prod in [("Fire extinguisher, 10 lb ABC", 95, 0.25), ("Fire extinguisher cabinet, semi-recessed", 260, 1.5),
                          ("Fire extinguisher cabinet, fire rated", 420, 2.0), ("Fire blanket cabinet", 180, 0.75)]:
    item(10522, desc, "each", labor="Carpenter", prod=prod, mat="each", price=price, cls="Specialties",
         name=("Specialties", "Fire Protection", "Extinguishers"))
for desc, price in [("Grab bar, stainless, 36 in", 58), ("Grab bar, stainless, 42 in", 64), ("Toilet paper dispenser, dual", 85),
                    ("Paper towel dispenser, surface", 140), ("Soap dispenser, wall mounted", 48), ("Mirror, framed, 24 x 36", 135),
                    ("Sanitary napkin disposal", 62), ("Baby changing station", 320), ("Hand dryer, high speed", 820)]:
    item(10810, desc, "each", labor="Carpenter", prod=0.75, mat="each", price=price, cls="Toilet Accessories",
         name=("Specialties", "Toilet Accessories", "Toilet Accessories"))
for desc, price in [("Towel bar, 24 in", 38), ("Shower rod, stainless", 45), ("Robe hook", 18), ("Medicine cabinet, recessed", 165)]:
    item(10820, desc, "each", labor="Carpenter", prod=0.5, mat="each", price=price, cls="Toilet Accessories",
         name=("Specialties", "Toilet Accessories", "Bath Accessories"))

# Division 11
for desc, price in [("Dock leveler, mechanical, 6 x 8", 6800), ("Dock leveler, hydraulic, 7 x 8", 9400)]:
    item(11161, desc, "each", labor="Ironworker", prod=12, mat="each", price=price, cls="Equipment",
         name=("Equipment", "Loading Dock", "Levelers"))
for desc, price in [("Dock bumper, molded rubber, 4 x 10 x 14", 160), ("Dock seal, foam pad", 2200), ("Truck restraint", 3900)]:
    item(11162, desc, "each", labor="Carpenter", prod=1 if "bumper" in desc else 6, mat="each", price=price,
         cls="Equipment", name=("Equipment", "Loading Dock", "Bumpers and Seals"))
for desc, sub in [("Commercial range, 6 burner", 5800), ("Walk-in cooler, 8 x 10", 16500), ("Exhaust hood, 10 ft, with fire system", 21000),
                  ("Three-compartment sink, stainless", 3200), ("Reach-in refrigerator, 2 door", 5400)]:
    item(11420, desc, "each", sub=sub, name=("Equipment", "Food Service", "Food Service"))
for desc, price, prod in [("Range, electric, 30 in", 950, 1.5), ("Refrigerator, 21 CF", 1350, 1.0), ("Dishwasher, built-in", 720, 3.0),
                          ("Range hood, 30 in, ducted", 310, 2.5), ("Microwave, over range", 420, 1.5),
                          ("Clothes washer, front load", 980, 1.0), ("Clothes dryer, electric", 880, 1.0),
                          ("Garbage disposer, 1/2 HP", 160, 1.5)]:
    item(11452, desc, "each", labor="Carpenter" if "Range" not in desc else "Electrician", prod=prod, mat="each",
         price=price, cls="Appliances", name=("Equipment", "Residential", "Appliances"))

# Division 12
for desc, price in [("Kitchen base cabinet, stock, 24 in deep", 260), ("Kitchen wall cabinet, stock, 30 in high", 190),
                    ("Vanity cabinet, 36 in, stock", 420), ("Pantry cabinet, 84 in", 680), ("Kitchen island cabinet", 340)]:
    item(12350, desc, "lnft", labor="Carpenter", prod=0.6, mat="lnft", price=price, cls="Casework",
         name=("Furnishings", "Casework", "Manufactured Casework"), formula=2)
for desc, price in [("Countertop, plastic laminate, post-formed", 38), ("Countertop, quartz, 3 cm", 95),
                    ("Countertop, granite, 3 cm", 88), ("Backsplash, plastic laminate, 4 in", 12)]:
    item(12356, desc, "lnft", labor="Carpenter", prod=0.3, mat="lnft", price=price, waste=5, cls="Casework",
         name=("Furnishings", "Casework", "Countertops"), formula=2)
for desc, unit, price, prod in [("Entrance mat, recessed aluminum frame", "sqft", 68, 0.3), ("Walk-off mat, roll goods", "sqyd", 36, 0.1)]:
    item(12480, desc, unit, labor="Floor Layer", prod=prod, mat=unit, price=price, cls="Furnishings",
         name=("Furnishings", "Accessories", "Mats"), formula=3 if unit == "sqft" else 25)
for desc, price in [("Roller shade, manual, vinyl", 8.5), ("Roller shade, motorized", 28), ("Horizontal blinds, aluminum 1 in", 6.5),
                    ("Vertical blinds, PVC", 7.2)]:
    item(12490, desc, "sqft", labor="Carpenter", prod=0.04, mat="sqft", price=price, cls="Furnishings",
         name=("Furnishings", "Accessories", "Window Treatments"), formula=3)
for desc, price in [("Office desk, 30 x 60, laminate", 780), ("Task chair, ergonomic", 520), ("Workstation, 6 x 6 panel system", 3200),
                    ("Conference table, 10 ft", 2400), ("File cabinet, 4 drawer lateral", 690)]:
    item(12510, desc, "each", labor="Carpenter", prod=0.5 if "Workstation" not in desc else 4, mat="each", price=price,
         cls="Furniture", name=("Furnishings", "Furniture", "Office Furniture"))
for desc, sub in [("Auditorium seat, upholstered, fixed", 420), ("Telescoping bleachers, per seat", 165),
                  ("Stadium seat, molded plastic", 110)]:
    item(12610, desc, "each", sub=sub, name=("Furnishings", "Furniture", "Seating"))

# Division 13
for desc, sub in [("Walk-in freezer, 8 x 10, prefabricated", 24000), ("Cold storage room panel, 4 in", 36)]:
    item(13036, desc, "each" if "panel" not in desc else "sqft", sub=sub, name=("Special Construction", "Rooms", "Cold Storage"))
for desc, sub in [("Pre-engineered metal building, 14 ft eave", 24), ("Pre-engineered metal building, 20 ft eave", 28),
                  ("Pre-engineered canopy", 32)]:
    item(13121, desc, "sqft", sub=sub, name=("Special Construction", "Structures", "Metal Buildings"), formula=3)
for desc, price, prod in [("Fire alarm control panel, addressable", 4200, 24), ("Smoke detector, addressable", 135, 1.2),
                          ("Heat detector, addressable", 95, 1.0), ("Manual pull station", 110, 1.0),
                          ("Horn strobe, wall mounted", 120, 1.1), ("Duct smoke detector", 420, 2.5),
                          ("Fire alarm wiring, per device", 65, 1.5)]:
    item(13851, desc, "each", labor="Electrician", prod=prod, mat="each", price=price, cls="Fire Alarm",
         name=("Special Construction", "Detection and Alarm", "Fire Alarm"), formula=1)
for desc, price, prod in [("Intrusion alarm panel", 850, 8), ("Door contact, recessed", 28, 0.75), ("Motion detector", 85, 1.0),
                          ("Keypad", 140, 1.0)]:
    item(13852, desc, "each", labor="Electrician", prod=prod, mat="each", price=price, cls="Security",
         name=("Special Construction", "Detection and Alarm", "Security"), formula=1)
for desc, sub in [("Fire pump, electric, 500 GPM, with controller", 68000), ("Jockey pump with controller", 7800)]:
    item(13920, desc, "each", sub=sub, name=("Special Construction", "Fire Suppression", "Fire Pumps"))
for desc, unit, sub in [("Wet sprinkler system, light hazard", "sqft", 3.9), ("Wet sprinkler system, ordinary hazard", "sqft", 4.8),
                        ("Sprinkler head, added, concealed", "each", 260), ("Sprinkler riser, 4 in, with alarm valve", "each", 6800)]:
    item(13930, desc, unit, sub=sub, name=("Special Construction", "Fire Suppression", "Sprinklers"),
         formula=3 if unit == "sqft" else None)
for desc, unit, sub in [("Dry sprinkler system, ordinary hazard", "sqft", 6.2), ("Dry pipe valve assembly, 4 in", "each", 11500)]:
    item(13935, desc, unit, sub=sub, name=("Special Construction", "Fire Suppression", "Sprinklers"),
         formula=3 if unit == "sqft" else None)

# Division 14
for desc, sub in [("Traction elevator, 3500 lb, 4 stops, MRL", 168000), ("Traction elevator, add per stop", 14500)]:
    item(14210, desc, "each", sub=sub, name=("Conveying", "Elevators", "Traction"))
for desc, sub in [("Hydraulic elevator, 2500 lb, 2 stops", 88000), ("Hydraulic elevator, 3500 lb, 3 stops", 112000),
                  ("Hydraulic elevator, add per stop", 11000), ("Elevator cab finish upgrade", 18000)]:
    item(14240, desc, "each", sub=sub, name=("Conveying", "Elevators", "Hydraulic"))
item(14310, "Escalator, 32 in, 15 ft rise", "each", sub=245000, name=("Conveying", "Escalators", "Escalators"))
for desc, sub in [("Wheelchair lift, vertical, 5 ft rise", 24000), ("Stair lift, inclined platform", 32000)]:
    item(14420, desc, "each", sub=sub, name=("Conveying", "Lifts", "Wheelchair Lifts"))

# Division 15
for desc, price, prod in [("Pipe hanger, clevis, 2 in", 14, 0.3), ("Pipe hanger, clevis, 4 in", 22, 0.4),
                          ("Threaded rod, 3/8 in, per ft", 1.4, 0.05), ("Seismic brace, pipe", 120, 1.5),
                          ("Unistrut trapeze, 3 ft", 48, 0.75)]:
    item(15060, desc, "each" if "per ft" not in desc else "lnft", labor="Pipefitter", prod=prod,
         mat="each" if "per ft" not in desc else "lnft", price=price, cls="Pipe and Fittings",
         name=("Mechanical", "Supports", "Hangers"))
for desc, price, prod in [("Pipe insulation, fiberglass 1 in, 1/2 in pipe", 2.8, 0.05), ("Pipe insulation, fiberglass 1 in, 2 in pipe", 4.6, 0.06),
                          ("Pipe insulation, fiberglass 1-1/2 in, 4 in pipe", 8.9, 0.08), ("Duct wrap, 2 in, FSK", 1.35, 0.025),
                          ("Duct liner, 1 in", 1.6, 0.03)]:
    item(15080, desc, "lnft" if "Pipe" in desc else "sqft", labor="Insulator", prod=prod,
         mat="lnft" if "Pipe" in desc else "sqft", price=price, waste=8, cls="Insulation",
         name=("Mechanical", "Insulation", "Mechanical Insulation"), formula=31 if "Pipe" in desc else 3)
for desc, price, prod in [("Ball valve, bronze, 1/2 in", 24, 0.4), ("Ball valve, bronze, 1 in", 48, 0.5),
                          ("Ball valve, bronze, 2 in", 145, 0.8), ("Gate valve, bronze, 2 in", 210, 0.9),
                          ("Check valve, swing, 2 in", 190, 0.9), ("Butterfly valve, 4 in, lug", 420, 2.0),
                          ("Pressure reducing valve, 1 in", 380, 1.5), ("Backflow preventer, RPZ, 2 in", 1650, 4.0)]:
    item(15110, desc, "each", labor="Plumber", prod=prod, mat="each", price=price, cls="Pipe and Fittings",
         name=("Mechanical", "Piping", "Valves"), formula=1)
for desc, price, prod in [("Copper pipe, type L, 1/2 in, with fittings", 6.2, 0.1), ("Copper pipe, type L, 3/4 in, with fittings", 9.4, 0.11),
                          ("Copper pipe, type L, 1 in, with fittings", 14, 0.13), ("Copper pipe, type L, 2 in, with fittings", 38, 0.2),
                          ("PEX tubing, 1/2 in, with fittings", 1.6, 0.05), ("PEX tubing, 3/4 in, with fittings", 2.4, 0.06),
                          ("CPVC pipe, 3/4 in, with fittings", 3.1, 0.08)]:
    item(15140, desc, "lnft", labor="Plumber", prod=prod, mat="lnft", price=price, waste=5, cls="Pipe and Fittings",
         name=("Mechanical", "Piping", "Water Piping"), formula=31)
for desc, price, prod in [("PVC DWV pipe, 2 in, with fittings", 4.8, 0.1), ("PVC DWV pipe, 3 in, with fittings", 7.6, 0.12),
                          ("PVC DWV pipe, 4 in, with fittings", 10.5, 0.14), ("Cast iron no-hub, 4 in, with fittings", 28, 0.2),
                          ("Cast iron no-hub, 6 in, with fittings", 46, 0.26), ("Floor drain, 3 in, cast iron", 0, 0)]:
    if price:
        item(15150, desc, "lnft", labor="Plumber", prod=prod, mat="lnft", price=price, waste=5, cls="Pipe and Fittings",
             name=("Mechanical", "Piping", "Waste and Vent"), formula=31)
    else:
        item(15150, desc, "each", labor="Plumber", prod=2.0, mat="each", price=240, cls="Pipe and Fittings",
             name=("Mechanical", "Piping", "Waste and Vent"), formula=1)
for desc, price, prod in [("Water closet, floor mounted, tank type", 420, 3.0), ("Water closet, wall hung, flush valve", 880, 4.5),
                          ("Urinal, wall hung, flush valve", 720, 4.0), ("Lavatory, wall hung, vitreous china", 380, 3.0),
                          ("Lavatory, countertop, with faucet", 460, 3.0), ("Kitchen sink, stainless, double bowl", 520, 3.5),
                          ("Mop sink, molded stone, 24 in", 640, 3.5), ("Service sink, enameled cast iron", 980, 4.0),
                          ("Shower, fiberglass, 36 in, with valve", 1150, 6.0), ("Bathtub, enameled steel, 5 ft", 680, 5.0),
                          ("Drinking fountain, bi-level, ADA", 2400, 5.0), ("Hose bibb, frost-free", 85, 1.0),
                          ("Emergency eyewash station", 980, 3.0)]:
    item(15410, desc, "each", labor="Plumber", prod=prod, mat="each", price=price, cls="Plumbing Fixtures",
         name=("Mechanical", "Plumbing", "Fixtures"), formula=1)
for desc, price, prod in [("Water heater, electric, 50 gal", 880, 4.0), ("Water heater, gas, 50 gal", 1150, 5.0),
                          ("Water heater, tankless, gas", 1650, 6.0), ("Water heater, commercial gas, 100 gal", 6800, 12.0),
                          ("Expansion tank, 5 gal", 95, 1.0)]:
    item(15480, desc, "each", labor="Plumber", prod=prod, mat="each", price=price, cls="Plumbing Fixtures",
         name=("Mechanical", "Plumbing", "Water Heaters"), formula=1)
for desc, sub in [("Boiler, gas, hot water, 500 MBH", 26000), ("Boiler, gas, condensing, 1000 MBH", 58000),
                  ("Boiler, residential, 100 MBH", 6800)]:
    item(15510, desc, "each", sub=sub, name=("Mechanical", "HVAC", "Boilers"))
for desc, price, prod in [("Furnace, gas, 80 MBH, 95 percent", 2300, 8), ("Furnace, gas, 120 MBH, 95 percent", 2900, 10),
                          ("Furnace, electric, 15 kW", 1600, 6)]:
    item(15530, desc, "each", labor="Sheet Metal", prod=prod, mat="each", price=price, cls="HVAC Equipment",
         name=("Mechanical", "HVAC", "Furnaces"), formula=1)
for desc, sub in [("Rooftop unit, gas heat, 5 ton", 14500), ("Rooftop unit, gas heat, 10 ton", 24500),
                  ("Rooftop unit, gas heat, 25 ton", 52000), ("Split system AC, 3 ton", 7800),
                  ("Ductless mini split, 1 ton", 4200)]:
    item(15730, desc, "each", sub=sub, name=("Mechanical", "HVAC", "Air Conditioning"))
for desc, sub in [("Heat pump, split, 3 ton, 16 SEER", 9200), ("Heat pump, split, 5 ton", 12800),
                  ("Water source heat pump, 2 ton", 6400)]:
    item(15740, desc, "each", sub=sub, name=("Mechanical", "HVAC", "Heat Pumps"))
for desc, unit, price, prod, formula in [("Galvanized ductwork, rectangular", "lb", 2.6, 0.08, 34),
                                         ("Spiral duct, 8 in, galvanized", "lnft", 9.5, 0.12, 2),
                                         ("Spiral duct, 12 in, galvanized", "lnft", 14, 0.15, 2),
                                         ("Flexible duct, insulated, 8 in", "lnft", 4.2, 0.05, 2),
                                         ("Flexible duct, insulated, 12 in", "lnft", 6.8, 0.06, 2)]:
    item(15810, desc, unit, labor="Sheet Metal", prod=prod, mat=unit, price=price, waste=8, cls="Ductwork",
         name=("Mechanical", "Air Distribution", "Ductwork"), formula=formula)
for desc, price, prod in [("Fire damper, 12 x 12, curtain type", 140, 1.0), ("Volume damper, 12 x 12", 48, 0.5),
                          ("Access door, duct, 12 x 12", 58, 0.5), ("Turning vanes, per elbow", 32, 0.4)]:
    item(15820, desc, "each", labor="Sheet Metal", prod=prod, mat="each", price=price, cls="Ductwork",
         name=("Mechanical", "Air Distribution", "Duct Accessories"), formula=1)
for desc, price, prod in [("Exhaust fan, ceiling, 100 CFM", 160, 1.5), ("Exhaust fan, inline, 500 CFM", 620, 3.0),
                          ("Exhaust fan, roof, 1000 CFM", 1650, 5.0), ("Energy recovery ventilator, 1000 CFM", 7800, 12.0)]:
    item(15830, desc, "each", labor="Sheet Metal", prod=prod, mat="each", price=price, cls="HVAC Equipment",
         name=("Mechanical", "Air Distribution", "Fans"), formula=1)
for desc, price in [("Supply diffuser, 24 x 24, louvered", 88), ("Return grille, 24 x 24", 62), ("Linear slot diffuser, 4 ft", 210),
                    ("Sidewall register, 10 x 6", 28), ("Exhaust grille, 12 x 12", 38)]:
    item(15850, desc, "each", labor="Sheet Metal", prod=0.6, mat="each", price=price, cls="Ductwork",
         name=("Mechanical", "Air Distribution", "Outlets and Inlets"), formula=1)
for desc, sub in [("Programmable thermostat, commercial", 650), ("DDC controls, per point", 950),
                  ("Building automation, per SF", 0)]:
    if sub:
        item(15910, desc, "each", sub=sub, name=("Mechanical", "HVAC", "Controls"))
    else:
        item(15910, desc, "sqft", sub=2.8, name=("Mechanical", "HVAC", "Controls"), formula=3)

# Division 16
for desc, unit, price, prod in [("Ground rod, 5/8 x 10 ft, copper clad", "each", 38, 1.5), ("Grounding conductor, #4 bare copper", "lnft", 2.9, 0.03),
                                ("Exothermic weld connection", "each", 26, 0.75), ("Ground bar, telecom", "each", 140, 1.5)]:
    item(16060, desc, unit, labor="Electrician", prod=prod, mat=unit, price=price, waste=5 if unit == "lnft" else 0,
         cls="Electrical Materials", name=("Electrical", "Basic Materials", "Grounding"))
for desc, price, prod in [("Strut channel, 1-5/8 in, per ft", 4.8, 0.06), ("Conduit strap, 3/4 in", 0.35, 0.05),
                          ("Beam clamp with rod", 6.5, 0.2)]:
    item(16070, desc, "lnft" if "per ft" in desc else "each", labor="Electrician", prod=prod,
         mat="lnft" if "per ft" in desc else "each", price=price, cls="Electrical Materials",
         name=("Electrical", "Basic Materials", "Supports"))
for size, price, prod in [("#14 THHN", 0.19, 0.006), ("#12 THHN", 0.26, 0.007), ("#10 THHN", 0.42, 0.008),
                          ("#8 THHN", 0.78, 0.01), ("#6 THHN", 1.2, 0.012), ("#4 THHN", 1.85, 0.014),
                          ("#2 THHN", 2.9, 0.018), ("1/0 THHN", 4.6, 0.022), ("4/0 THHN", 8.9, 0.03),
                          ("NM-B 12-2 with ground", 0.95, 0.02), ("NM-B 14-2 with ground", 0.68, 0.018),
                          ("MC cable 12-2", 1.25, 0.022), ("MC cable 12-3", 1.7, 0.025)]:
    item(16120, f"Wire, {size}, copper" if "NM" not in size and "MC" not in size else f"Cable, {size}", "lnft",
         labor="Electrician", prod=prod, mat="lnft", price=price, waste=5, cls="Wire and Cable",
         name=("Electrical", "Wiring", "Wire and Cable"), formula=33 if "THHN" in size else 32)
for size, price, prod in [("1/2 in", 0.82, 0.04), ("3/4 in", 1.25, 0.05), ("1 in", 2.1, 0.06), ("1-1/4 in", 3.2, 0.075),
                          ("2 in", 4.9, 0.1), ("3 in", 11.5, 0.16), ("4 in", 16, 0.2)]:
    item(16130, f"EMT conduit, {size}, with fittings", "lnft", labor="Electrician", prod=prod, mat="lnft",
         price=price, waste=5, cls="Conduit", name=("Electrical", "Raceways", "EMT"), formula=32)
for size, price, prod in [("1 in", 1.9, 0.05), ("2 in", 3.4, 0.07), ("4 in", 7.8, 0.12)]:
    item(16130, f"PVC conduit, schedule 40, {size}, underground", "lnft", labor="Electrician", prod=prod,
         mat="lnft", price=price, waste=5, cls="Conduit", name=("Electrical", "Raceways", "PVC Conduit"), formula=32)
for desc, price, prod in [("Outlet box, 4 in square, with ring", 6.2, 0.3), ("Pull box, 12 x 12 x 6", 48, 1.0),
                          ("Floor box, poke-through", 260, 2.5)]:
    item(16130, desc, "each", labor="Electrician", prod=prod, mat="each", price=price, cls="Conduit",
         name=("Electrical", "Raceways", "Boxes"), formula=1)
for desc, price, prod in [("Duplex receptacle, 20 A, commercial", 14, 0.45), ("GFCI receptacle, 20 A", 32, 0.55),
                          ("Single pole switch, 20 A", 12, 0.4), ("Three-way switch, 20 A", 18, 0.5),
                          ("Dimmer switch, LED", 58, 0.5), ("Occupancy sensor, wall", 78, 0.6),
                          ("Receptacle, 30 A dryer", 28, 0.7), ("Device plate, stainless", 6, 0.1),
                          ("USB receptacle, duplex", 38, 0.5)]:
    item(16140, desc, "each", labor="Electrician", prod=prod, mat="each", price=price, cls="Electrical Devices",
         name=("Electrical", "Devices", "Wiring Devices"), formula=1)
for desc, sub in [("Diesel generator, 100 kW, with enclosure", 68000), ("Natural gas generator, 30 kW", 24000),
                  ("Automatic transfer switch, 400 A", 12500)]:
    item(16230, desc, "each", sub=sub, name=("Electrical", "Power", "Generators"))
for desc, price, prod in [("Safety switch, 30 A, 3 pole, fused", 240, 2.0), ("Safety switch, 100 A, 3 pole, fused", 620, 4.0),
                          ("Circuit breaker, 20 A, 1 pole, bolt-on", 24, 0.4), ("Circuit breaker, 100 A, 3 pole", 480, 1.5)]:
    item(16410, desc, "each", labor="Electrician", prod=prod, mat="each", price=price, cls="Distribution Equipment",
         name=("Electrical", "Distribution", "Switches and Breakers"), formula=1)
for desc, price, prod in [("Panelboard, 100 A, 24 circuit, 120/208 V", 1450, 10), ("Panelboard, 225 A, 42 circuit", 2900, 16),
                          ("Load center, 200 A, residential", 420, 8), ("Switchboard, 1200 A, 480 V", 28000, 40),
                          ("Meter socket, 200 A", 160, 3)]:
    item(16440, desc, "each", labor="Electrician", prod=prod, mat="each", price=price, cls="Distribution Equipment",
         name=("Electrical", "Distribution", "Panels"), formula=1)
for desc, price, prod in [("Transformer, dry type, 45 kVA", 4200, 12), ("Transformer, dry type, 75 kVA", 6400, 16),
                          ("Transformer, dry type, 15 kVA", 1900, 8)]:
    item(16460, desc, "each", labor="Electrician", prod=prod, mat="each", price=price, cls="Distribution Equipment",
         name=("Electrical", "Distribution", "Transformers"), formula=1)
for desc, price, prod in [("LED troffer, 2 x 4, 4000 lumen", 135, 1.2), ("LED troffer, 2 x 2, 3000 lumen", 115, 1.1),
                          ("LED downlight, 6 in", 85, 0.9), ("LED strip light, 4 ft", 58, 0.8), ("LED high bay, 150 W", 320, 2.0),
                          ("LED wall sconce", 140, 1.0), ("LED vanity light", 95, 0.8), ("Pendant light, decorative", 260, 1.5),
                          ("Track lighting, 8 ft with 4 heads", 340, 2.0)]:
    item(16510, desc, "each", labor="Electrician", prod=prod, mat="each", price=price, cls="Lighting Fixtures",
         name=("Electrical", "Lighting", "Interior Lighting"), formula=1)
for desc, price, prod in [("LED wall pack, 40 W", 210, 1.5), ("LED pole light, 25 ft pole, single head", 3400, 8.0),
                          ("LED bollard light", 680, 2.5), ("LED flood light, 100 W", 260, 1.5)]:
    item(16520, desc, "each", labor="Electrician", prod=prod, mat="each", price=price, cls="Lighting Fixtures",
         name=("Electrical", "Lighting", "Exterior Lighting"), formula=1)
for desc, price, prod in [("Exit sign, LED, battery backup", 95, 1.0), ("Emergency light, twin head", 110, 1.0),
                          ("Exit sign with emergency lights, combo", 160, 1.2)]:
    item(16530, desc, "each", labor="Electrician", prod=prod, mat="each", price=price, cls="Lighting Fixtures",
         name=("Electrical", "Lighting", "Emergency Lighting"), formula=1)
for desc, unit, price, prod in [("Data cable, Cat 6, plenum", "lnft", 0.42, 0.008), ("Data outlet, Cat 6, 2 port", "each", 28, 0.6),
                                ("Fiber optic cable, 12 strand", "lnft", 1.6, 0.012), ("Patch panel, 48 port", "each", 240, 3.0),
                                ("Equipment rack, 2 post", "each", 380, 3.0)]:
    item(16710, desc, unit, labor="Electrician", prod=prod, mat=unit, price=price, waste=5 if unit == "lnft" else 0,
         cls="Low Voltage", name=("Electrical", "Communications", "Data"), formula=32 if unit == "lnft" else 1)
for desc, price, prod in [("Ceiling speaker, 8 in", 68, 0.8), ("PA amplifier, 120 W", 780, 4.0), ("Paging horn, outdoor", 140, 1.2)]:
    item(16770, desc, "each", labor="Electrician", prod=prod, mat="each", price=price, cls="Low Voltage",
         name=("Electrical", "Communications", "Sound"), formula=1)


# ---- Assemblies -------------------------------------------------------------------------------------------------
# (code, name, unit, text, [(variable, unit), ...], [(item description, member expression, picked), ...]);
# members take the item's description and takeoff unit.
ASSEMBLIES = [
    ("PART1", "Partition, 3-5/8 in metal studs, 5/8 in GWB both sides, painted", "sqft",
     "Length * Height - Openings", [("Length", "ft"), ("Height", "ft"), ("Openings", "sqft")],
     [("Metal stud partition, 3-5/8 in 25 ga, 16 in oc", "Length * Height - Openings", False),
      ("Gypsum board, 5/8 in, type X", "2 * (Length * Height - Openings) * 1.1", False),
      ("Taping and finishing, level 4", "2 * (Length * Height - Openings)", False),
      ("Sound attenuation batt, 3-1/2 in", "Length * Height - Openings", False),
      ("Paint walls, latex, primer and 2 coats, roller", "2 * (Length * Height - Openings)", False),
      ("Rubber base, 4 in, coved", "2 * Length", False)]),
    ("SOG4", "Slab on grade, 4 in, 3000 psi, mesh, vapor retarder, troweled", "sqft", "Length * Width",
     [("Length", "ft"), ("Width", "ft")],
     [("Aggregate base course, 4 in compacted", "Length * Width / 9", False),
      ("Vapor retarder, 15 mil under slab", "Length * Width * 1.1", False),
      ("Forms, slab edge to 12 in", "2 * (Length + Width)", False),
      ("Welded wire fabric 6x6 W1.4xW1.4", "Length * Width * 1.1", False),
      ("Concrete 3000 psi, slab on grade, direct chute", "Length * Width / 81", False),
      ("Finish slab, steel trowel", "Length * Width", False),
      ("Curing compound, sprayed", "Length * Width", False)]),
    ("FTG24", "Continuous footing, 24 x 12 in, 3 #5 bars, 3000 psi", "lnft", "Length", [("Length", "lnft")],
     [("Footing excavation, backhoe", "Length * 3 * 2 / 27", False),
      ("Forms, continuous footing", "Length * 2", False),
      ("Reinforcing bar #5, A615 grade 60, placed", "Length * 3 * 1.043 * 1.07", False),
      ("Concrete 3000 psi, footings, direct chute", "Length * 2 / 27", False),
      ("Backfill and compact, structural", "Length / 27", False)]),
    ("WALL6", "Exterior wall, 2 x 6 studs, OSB, R-19, wrap, fiber cement, GWB", "sqft", "Length * Height - Openings",
     [("Length", "ft"), ("Height", "ft"), ("Openings", "sqft")],
     [("Wall framing, 2 x 6 at 16 in oc, complete", "Length * Height - Openings", False),
      ("OSB sheathing, 7/16 in", "Length * Height", False),
      ("Batt insulation, R-19, 6-1/4 in, kraft faced", "Length * Height - Openings", False),
      ("Building wrap, spun-bonded", "Length * Height * 1.1", False),
      ("Fiber cement lap siding, 8-1/4 in", "Length * Height - Openings", False),
      ("Gypsum board, 1/2 in, regular, screwed", "Length * Height - Openings", False)]),
    ("ASPH3", "Asphalt parking, 3 in on 8 in aggregate base, striped", "sqyd", "Area",
     [("Area", "sqyd"), ("Stalls", "each")],
     [("Rough grading, dozer", "Area", False),
      ("Aggregate base course, 8 in compacted", "Area", False),
      ("Asphalt paving, 3 in, hot mix", "Area", False),
      ("Parking stall striping", "Stalls", False),
      ("Precast parking bumper", "Stalls", False)]),
    ("DOOR1", "Interior door opening, HM frame, solid core wood door, hardware", "each", "Count",
     [("Count", "each")],
     [("Hollow metal frame, 3 x 7, 16 ga, knock-down", "Count", False),
      ("Wood door, flush, solid core birch, 3 x 7", "Count", False),
      ("Hinges, butt, 4-1/2 in, ball bearing, pair", "Count * 1.5", False),
      ("Lockset, cylindrical, grade 2", "Count", True),
      ("Door stop, wall mounted", "Count", False),
      ("Paint doors and frames, enamel, 2 coats", "Count", False)]),
    ("REST1", "Restroom fixture group, ADA, with accessories", "each", "Count", [("Count", "each")],
     [("Water closet, floor mounted, tank type", "Count", False),
      ("Lavatory, wall hung, vitreous china", "Count", False),
      ("Grab bar, stainless, 36 in", "Count * 2", False),
      ("Toilet paper dispenser, dual", "Count", False),
      ("Mirror, framed, 24 x 36", "Count", False),
      ("Soap dispenser, wall mounted", "Count", False)]),
]


# ---- Writing the files -----------------------------------------------------------------------------------------

def real(v):
    """The shortest text that reads back to the same double; empty for 0."""
    if v == 0:
        return ""
    r = repr(float(v))
    return r[:-2] if r.endswith(".0") else r


def write(name, header, rows):
    with open(os.path.join(HERE, name), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(header)
        for row in rows:
            w.writerow(row)


def main():
    minors = {m for _, _, ms in SECTIONS for m, _ in ms}
    for title in [t for _, t in DIVISIONS] + [t for _, t, _ in SECTIONS] + [t for _, _, ms in SECTIONS for _, t in ms]:
        assert len(title) <= 35, title
    write("divisions.csv", ["code", "name"], DIVISIONS)
    write("major_sections.csv", ["code", "division", "name"], [(c, c // 1000, t) for c, t, _ in SECTIONS])
    write("minor_sections.csv", ["code", "major", "name"], [(m, c, t) for c, _, ms in SECTIONS for m, t in ms])

    # The "By Name" levels from the items' names, numbered in order of first use.
    level1, level2, level3 = {}, {}, {}
    for it in ITEMS:
        a, b, c = it["name"]
        if a not in level1:
            level1[a] = len(level1) + 1
        if (a, b) not in level2:
            level2[(a, b)] = level1[a] * 100 + 1 + sum(1 for k in level2 if k[0] == a)
        if (a, b, c) not in level3:
            level3[(a, b, c)] = level2[(a, b)] * 100 + 1 + sum(1 for k in level3 if k[:2] == (a, b))
    write("names1.csv", ["code", "name"], sorted((v, k) for k, v in level1.items()))
    write("names2.csv", ["code", "parent", "name"], sorted((v, level1[k[0]], k[1]) for k, v in level2.items()))
    write("names3.csv", ["code", "parent", "name"], sorted((v, level2[k[:2]], k[2]) for k, v in level3.items()))
    write("classes.csv", ["name"], [(c,) for c in sorted(CLASSES, key=lambda s: s.encode())])
    write("job_costs.csv", ["name"], [(j,) for j in sorted(JOB_COSTS.values(), key=lambda s: s.encode())])

    cols = ["code", "name", "unit", "options", "text"]
    for i in range(1, 7):
        cols += [f"var{i}", f"unit{i}"]
    cols.append("spare")
    rows = []
    for code, name, unit, options, text, variables in FORMULAS:
        row = [code, name, unit, options, text]
        for i in range(6):
            row += list(variables[i]) if i < len(variables) else ["", ""]
        row.append("")
        rows.append(row)
    write("formulas.csv", cols, rows)

    # Items: codes numbered by minor section in steps of 10, rows in key order.
    seq = {}
    out = []
    for it in ITEMS:
        m = it["minor"]
        assert m in minors, m
        seq[m] = seq.get(m, 0) + 10
        code = f"{seq[m]:04d}"
        labor_rate = LABOR[it["labor"]] if it["labor"] else 0
        equip_rate = EQUIPMENT[it["equip"]] if it["equip"] else 0
        formula = it["formula"]
        if formula is None and it["unit"] in DEFAULT_FORMULA:
            formula = DEFAULT_FORMULA[it["unit"]]
        if formula is not None:
            assert FORMULA_UNIT[formula] == it["unit"], (it["desc"], formula)
        price_code = f"{m}/{seq[m]}" if it["price"] else ""
        div = m // 1000
        out.append((m, code, [
            m, code, it["desc"], it["unit"], formula or "", it["labor"] or "", real(it["prod"]), real(labor_rate),
            it["mat"] or "", real(it["conv"]) if it["mat"] else "", real(it["price"]), real(it["waste"]),
            real(it["sub"]), it["equip"] or "", real(it["eprod"]), real(equip_rate), real(it["other"]), price_code,
            "", "", "", level3[it["name"]], it["cls"] or "", JOB_COSTS[div]]))
    out.sort(key=lambda r: (r[0], r[1]))
    write("items.csv", ["minor", "code", "description", "takeoff_unit", "formula", "labor_mix", "labor_prod",
                        "labor_rate", "mat_unit", "mat_conv", "mat_price", "mat_waste", "subcon_price", "equip_mix",
                        "equip_prod", "equip_rate", "other_price", "price_code", "price_time", "spare", "unused_unit",
                        "by_name", "class", "job_cost"], [r[2] for r in out])
    # Assemblies, members naming the items by description.
    by_desc = {r[2][2]: r[2] for r in out}
    cols = ["code", "name", "unit", "options", "text"]
    for i in range(1, 7):
        cols += [f"var{i}", f"unit{i}"]
    rows, members = [], []
    for code, name, unit, text, variables, parts in sorted(ASSEMBLIES):
        assert len(code) <= 5 and len(name) <= 69, name
        row = [code, name, unit, "", text]
        for i in range(6):
            row += list(variables[i]) if i < len(variables) else ["", ""]
        rows.append(row)
        for desc, expression, picked in parts:
            it = by_desc[desc]
            members.append([code, it[0], it[1], "yes" if picked else "", desc, it[3], expression])
    write("assemblies.csv", cols, rows)
    write("assembly_members.csv", ["assembly", "minor", "code", "picked", "description", "unit", "text"], members)
    print(f"{len(SECTIONS)} major sections, {len(minors)} minor sections, {len(ITEMS)} items, "
          f"{len(FORMULAS)} formulas, {len(level3)} third-level names, {len(CLASSES)} classes")


if __name__ == "__main__":
    main()
