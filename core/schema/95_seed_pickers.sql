-- Demo classification trees for the pickers and the picker texts, language 1.
-- The NACE2 and ISCO_08 rows are a handful of entries of those public
-- classifications; the collection classes, activity classes, analytical
-- methods and value descriptions are written for the demo.
-- Each row of a tree table is one node: the row's codes down to its own
-- level, NULL below it.
-- ---------------------------------------------------------------------------
-- Economic activities (NACE2), four levels
-- ---------------------------------------------------------------------------
INSERT INTO NACE2 (NAC_CODESEC, NAC_CODEDIV, NAC_CODEGROUP, NAC_CODECLASS, NAC_TITEL, NAC_VALID, NAC_LANG)
VALUES ('C', NULL, NULL, NULL, 'Manufacturing', 0, 1);
INSERT INTO NACE2 (NAC_CODESEC, NAC_CODEDIV, NAC_CODEGROUP, NAC_CODECLASS, NAC_TITEL, NAC_VALID, NAC_LANG)
VALUES ('C', '23', NULL, NULL, 'Manufacture of other non-metallic mineral products', 0, 1);
INSERT INTO NACE2 (NAC_CODESEC, NAC_CODEDIV, NAC_CODEGROUP, NAC_CODECLASS, NAC_TITEL, NAC_VALID, NAC_LANG)
VALUES ('C', '23', '23.5', NULL, 'Manufacture of cement, lime and plaster', 0, 1);
INSERT INTO NACE2 (NAC_CODESEC, NAC_CODEDIV, NAC_CODEGROUP, NAC_CODECLASS, NAC_TITEL, NAC_VALID, NAC_LANG)
VALUES ('C', '23', '23.5', '23.51', 'Manufacture of cement', 0, 1);
INSERT INTO NACE2 (NAC_CODESEC, NAC_CODEDIV, NAC_CODEGROUP, NAC_CODECLASS, NAC_TITEL, NAC_VALID, NAC_LANG)
VALUES ('C', '23', '23.5', '23.52', 'Manufacture of lime and plaster', 0, 1);
INSERT INTO NACE2 (NAC_CODESEC, NAC_CODEDIV, NAC_CODEGROUP, NAC_CODECLASS, NAC_TITEL, NAC_VALID, NAC_LANG)
VALUES ('C', '23', '23.6', NULL, 'Manufacture of articles of concrete, cement and plaster', 0, 1);
INSERT INTO NACE2 (NAC_CODESEC, NAC_CODEDIV, NAC_CODEGROUP, NAC_CODECLASS, NAC_TITEL, NAC_VALID, NAC_LANG)
VALUES ('C', '23', '23.6', '23.61', 'Manufacture of concrete products for construction purposes', 0, 1);
INSERT INTO NACE2 (NAC_CODESEC, NAC_CODEDIV, NAC_CODEGROUP, NAC_CODECLASS, NAC_TITEL, NAC_VALID, NAC_LANG)
VALUES ('F', NULL, NULL, NULL, 'Construction', 0, 1);
INSERT INTO NACE2 (NAC_CODESEC, NAC_CODEDIV, NAC_CODEGROUP, NAC_CODECLASS, NAC_TITEL, NAC_VALID, NAC_LANG)
VALUES ('F', '43', NULL, NULL, 'Specialised construction activities', 0, 1);
INSERT INTO NACE2 (NAC_CODESEC, NAC_CODEDIV, NAC_CODEGROUP, NAC_CODECLASS, NAC_TITEL, NAC_VALID, NAC_LANG)
VALUES ('F', '43', '43.3', NULL, 'Building completion and finishing', 0, 1);
INSERT INTO NACE2 (NAC_CODESEC, NAC_CODEDIV, NAC_CODEGROUP, NAC_CODECLASS, NAC_TITEL, NAC_VALID, NAC_LANG)
VALUES ('F', '43', '43.3', '43.31', 'Plastering', 0, 1);
INSERT INTO NACE2 (NAC_CODESEC, NAC_CODEDIV, NAC_CODEGROUP, NAC_CODECLASS, NAC_TITEL, NAC_VALID, NAC_LANG)
VALUES ('F', '43', '43.3', '43.34', 'Painting and glazing', 0, 1);

-- ---------------------------------------------------------------------------
-- Occupations (ISCO_08), four levels; the texts of the unit groups are short
-- demo wordings.
-- ---------------------------------------------------------------------------
INSERT INTO ISCO_08 (IS_CODESEC, IS_CODEDIV, IS_CODEGROUP, IS_CODE, IS_TITEL, IS_DEFINITION, IS_INCLUDE_TASKS,
                     IS_INCLUDE_OCCU, IS_EXCLUDE_OCCU, IS_NOTES, IS_VALID, IS_LANG)
VALUES ('7', NULL, NULL, NULL, 'Craft and related trades workers', NULL, NULL, NULL, NULL, NULL, 0, 1);
INSERT INTO ISCO_08 (IS_CODESEC, IS_CODEDIV, IS_CODEGROUP, IS_CODE, IS_TITEL, IS_DEFINITION, IS_INCLUDE_TASKS,
                     IS_INCLUDE_OCCU, IS_EXCLUDE_OCCU, IS_NOTES, IS_VALID, IS_LANG)
VALUES ('7', '71', NULL, NULL, 'Building and related trades workers, excluding electricians', NULL, NULL, NULL, NULL, NULL, 0, 1);
INSERT INTO ISCO_08 (IS_CODESEC, IS_CODEDIV, IS_CODEGROUP, IS_CODE, IS_TITEL, IS_DEFINITION, IS_INCLUDE_TASKS,
                     IS_INCLUDE_OCCU, IS_EXCLUDE_OCCU, IS_NOTES, IS_VALID, IS_LANG)
VALUES ('7', '71', '712', NULL, 'Building finishers and related trades workers', NULL, NULL, NULL, NULL, NULL, 0, 1);
INSERT INTO ISCO_08 (IS_CODESEC, IS_CODEDIV, IS_CODEGROUP, IS_CODE, IS_TITEL, IS_DEFINITION, IS_INCLUDE_TASKS,
                     IS_INCLUDE_OCCU, IS_EXCLUDE_OCCU, IS_NOTES, IS_VALID, IS_LANG)
VALUES ('7', '71', '712', '7123', 'Plasterers', 'Plasterers apply plaster and similar coatings to walls and ceilings of buildings.', 'Mixing plaster; applying coats by hand or machine; sanding and finishing surfaces.', 'Fibrous plasterer; stucco worker', 'Drywall installer', 'Demo text.', 0, 1);
INSERT INTO ISCO_08 (IS_CODESEC, IS_CODEDIV, IS_CODEGROUP, IS_CODE, IS_TITEL, IS_DEFINITION, IS_INCLUDE_TASKS,
                     IS_INCLUDE_OCCU, IS_EXCLUDE_OCCU, IS_NOTES, IS_VALID, IS_LANG)
VALUES ('7', '71', '713', NULL, 'Painters, building structure cleaners and related trades workers', NULL, NULL, NULL, NULL, NULL, 0, 1);
INSERT INTO ISCO_08 (IS_CODESEC, IS_CODEDIV, IS_CODEGROUP, IS_CODE, IS_TITEL, IS_DEFINITION, IS_INCLUDE_TASKS,
                     IS_INCLUDE_OCCU, IS_EXCLUDE_OCCU, IS_NOTES, IS_VALID, IS_LANG)
VALUES ('7', '71', '713', '7131', 'Painters and related workers', 'Painters prepare surfaces of buildings and apply paint and similar coatings.', 'Sanding old coatings; spraying or brushing paint; hanging wallpaper.', 'Paperhanger', 'Vehicle painter', NULL, 0, 1);
INSERT INTO ISCO_08 (IS_CODESEC, IS_CODEDIV, IS_CODEGROUP, IS_CODE, IS_TITEL, IS_DEFINITION, IS_INCLUDE_TASKS,
                     IS_INCLUDE_OCCU, IS_EXCLUDE_OCCU, IS_NOTES, IS_VALID, IS_LANG)
VALUES ('8', NULL, NULL, NULL, 'Plant and machine operators and assemblers', NULL, NULL, NULL, NULL, NULL, 0, 1);
INSERT INTO ISCO_08 (IS_CODESEC, IS_CODEDIV, IS_CODEGROUP, IS_CODE, IS_TITEL, IS_DEFINITION, IS_INCLUDE_TASKS,
                     IS_INCLUDE_OCCU, IS_EXCLUDE_OCCU, IS_NOTES, IS_VALID, IS_LANG)
VALUES ('8', '81', NULL, NULL, 'Stationary plant and machine operators', NULL, NULL, NULL, NULL, NULL, 0, 1);
INSERT INTO ISCO_08 (IS_CODESEC, IS_CODEDIV, IS_CODEGROUP, IS_CODE, IS_TITEL, IS_DEFINITION, IS_INCLUDE_TASKS,
                     IS_INCLUDE_OCCU, IS_EXCLUDE_OCCU, IS_NOTES, IS_VALID, IS_LANG)
VALUES ('8', '81', '811', NULL, 'Mining and mineral processing plant operators', NULL, NULL, NULL, NULL, NULL, 0, 1);
INSERT INTO ISCO_08 (IS_CODESEC, IS_CODEDIV, IS_CODEGROUP, IS_CODE, IS_TITEL, IS_DEFINITION, IS_INCLUDE_TASKS,
                     IS_INCLUDE_OCCU, IS_EXCLUDE_OCCU, IS_NOTES, IS_VALID, IS_LANG)
VALUES ('8', '81', '811', '8114', 'Cement, stone and other mineral products machine operators', 'They run machines that make cement, concrete and stone products.', 'Feeding kilns and mills; casting concrete parts; cutting stone.', 'Concrete products machine operator', 'Stone cutter by hand', NULL, 0, 1);

-- ---------------------------------------------------------------------------
-- Collection classes (field 3021), written for the demo; the codes are
-- numbers because a sample stores its class as one. Grouping rows
-- (CL_HEADER 0), pickable rows, each with the long title the picker takes
-- over, and one row not shown in the entry window (CL_SHOW_FIELD 0).
-- ---------------------------------------------------------------------------
INSERT INTO COLLECTION_CLASS (CL_CODE, CL_SORT, CL_LEVEL, CL_HEADER, CL_CLASS_LEV1, CL_CLASS_LEV2, CL_CLASS_LEV3,
                              CL_TITLE, CL_LONG_TITLE, CL_HELP_INFO, CL_SHOW_FIELD, CL_VALID, CL_LANG)
VALUES ('10', 10, 1, 0, 'P', NULL, NULL, 'Personal sampling', 'Personal sampling', 'Samples taken on the worker.', 1, 0, 1);
INSERT INTO COLLECTION_CLASS (CL_CODE, CL_SORT, CL_LEVEL, CL_HEADER, CL_CLASS_LEV1, CL_CLASS_LEV2, CL_CLASS_LEV3,
                              CL_TITLE, CL_LONG_TITLE, CL_HELP_INFO, CL_SHOW_FIELD, CL_VALID, CL_LANG)
VALUES ('11', 11, 2, 1, 'P', 'P1', NULL, 'Breathing zone, worn by the worker', 'Personal sample in the breathing zone, sampler worn by the worker', 'The inlet sits within 30 cm of the nose and mouth.', 1, 0, 1);
INSERT INTO COLLECTION_CLASS (CL_CODE, CL_SORT, CL_LEVEL, CL_HEADER, CL_CLASS_LEV1, CL_CLASS_LEV2, CL_CLASS_LEV3,
                              CL_TITLE, CL_LONG_TITLE, CL_HELP_INFO, CL_SHOW_FIELD, CL_VALID, CL_LANG)
VALUES ('12', 12, 2, 1, 'P', 'P2', NULL, 'Breathing zone, on a lance', 'Personal sample in the breathing zone, sampler held on a lance', 'Sampler held near the worker on a lance.', 1, 0, 1);
INSERT INTO COLLECTION_CLASS (CL_CODE, CL_SORT, CL_LEVEL, CL_HEADER, CL_CLASS_LEV1, CL_CLASS_LEV2, CL_CLASS_LEV3,
                              CL_TITLE, CL_LONG_TITLE, CL_HELP_INFO, CL_SHOW_FIELD, CL_VALID, CL_LANG)
VALUES ('13', 13, 2, 1, 'P', 'P3', NULL, 'Personal sampling, old form', 'Personal sample (old form, no longer offered)', NULL, 0, 0, 1);
INSERT INTO COLLECTION_CLASS (CL_CODE, CL_SORT, CL_LEVEL, CL_HEADER, CL_CLASS_LEV1, CL_CLASS_LEV2, CL_CLASS_LEV3,
                              CL_TITLE, CL_LONG_TITLE, CL_HELP_INFO, CL_SHOW_FIELD, CL_VALID, CL_LANG)
VALUES ('20', 20, 1, 0, 'S', NULL, NULL, 'Static sampling', 'Static sampling', 'Samples taken at a fixed place.', 1, 0, 1);
INSERT INTO COLLECTION_CLASS (CL_CODE, CL_SORT, CL_LEVEL, CL_HEADER, CL_CLASS_LEV1, CL_CLASS_LEV2, CL_CLASS_LEV3,
                              CL_TITLE, CL_LONG_TITLE, CL_HELP_INFO, CL_SHOW_FIELD, CL_VALID, CL_LANG)
VALUES ('21', 21, 2, 0, 'S', 'S1', NULL, 'Near field', 'Near field of the source', NULL, 1, 0, 1);
INSERT INTO COLLECTION_CLASS (CL_CODE, CL_SORT, CL_LEVEL, CL_HEADER, CL_CLASS_LEV1, CL_CLASS_LEV2, CL_CLASS_LEV3,
                              CL_TITLE, CL_LONG_TITLE, CL_HELP_INFO, CL_SHOW_FIELD, CL_VALID, CL_LANG)
VALUES ('211', 22, 3, 1, 'S', 'S1', 'S11', 'Near field, within 1 m of the source', 'Static sample within 1 m of the emission source', NULL, 1, 0, 1);
INSERT INTO COLLECTION_CLASS (CL_CODE, CL_SORT, CL_LEVEL, CL_HEADER, CL_CLASS_LEV1, CL_CLASS_LEV2, CL_CLASS_LEV3,
                              CL_TITLE, CL_LONG_TITLE, CL_HELP_INFO, CL_SHOW_FIELD, CL_VALID, CL_LANG)
VALUES ('212', 23, 3, 1, 'S', 'S1', 'S12', 'Near field, 1 m to 3 m from the source', 'Static sample 1 m to 3 m from the emission source', NULL, 1, 0, 1);
INSERT INTO COLLECTION_CLASS (CL_CODE, CL_SORT, CL_LEVEL, CL_HEADER, CL_CLASS_LEV1, CL_CLASS_LEV2, CL_CLASS_LEV3,
                              CL_TITLE, CL_LONG_TITLE, CL_HELP_INFO, CL_SHOW_FIELD, CL_VALID, CL_LANG)
VALUES ('22', 24, 2, 1, 'S', 'S2', NULL, 'Far field, background', 'Static sample in the far field (background)', 'More than 3 m from any source.', 1, 0, 1);
INSERT INTO COLLECTION_CLASS (CL_CODE, CL_SORT, CL_LEVEL, CL_HEADER, CL_CLASS_LEV1, CL_CLASS_LEV2, CL_CLASS_LEV3,
                              CL_TITLE, CL_LONG_TITLE, CL_HELP_INFO, CL_SHOW_FIELD, CL_VALID, CL_LANG)
VALUES ('30', 30, 1, 1, 'B', NULL, NULL, 'Field blank', 'Field blank carried with the samples', 'Handled like a sample, no air drawn.', 1, 0, 1);

-- ---------------------------------------------------------------------------
-- Activity classes, written for the demo: source domains, classes and
-- activity codes; ACT_SHOW_FIELD names the process combos of one, two,
-- three and no fields.
-- ---------------------------------------------------------------------------
INSERT INTO ACTIVITY_CLASS (ACT_CODE, ACT_SOURCE_DOMAIN, ACT_CLASS, ACT_SUBCLASS, ACT_TITEL, ACT_DEFINITION,
                            ACT_EXAMPLES, ACT_SHOW_FIELD, ACT_PRODUCT_TYP_CODE, ACT_PRODUCT_TYP_STR, ACT_VALID, ACT_LANG)
VALUES ('SD1', 'SD1', NULL, NULL, 'Handling of powders', 'Work in which dry powders are moved or processed.', NULL, NULL, NULL, NULL, 0, 1);
INSERT INTO ACTIVITY_CLASS (ACT_CODE, ACT_SOURCE_DOMAIN, ACT_CLASS, ACT_SUBCLASS, ACT_TITEL, ACT_DEFINITION,
                            ACT_EXAMPLES, ACT_SHOW_FIELD, ACT_PRODUCT_TYP_CODE, ACT_PRODUCT_TYP_STR, ACT_VALID, ACT_LANG)
VALUES ('SD1.1', 'SD1', 'SD1.1', NULL, 'Transfer of powder', 'Powder moves from one container to another.', NULL, NULL, NULL, NULL, 0, 1);
INSERT INTO ACTIVITY_CLASS (ACT_CODE, ACT_SOURCE_DOMAIN, ACT_CLASS, ACT_SUBCLASS, ACT_TITEL, ACT_DEFINITION,
                            ACT_EXAMPLES, ACT_SHOW_FIELD, ACT_PRODUCT_TYP_CODE, ACT_PRODUCT_TYP_STR, ACT_VALID, ACT_LANG)
VALUES ('SD1.1.1', 'SD1', 'SD1.1', 'Bag emptying', 'Pouring powder from bags', 'Bags are cut open and emptied into a hopper by hand.', 'Filling a mixer from 25 kg bags', '5076', 1, 'Powder', 0, 1);
INSERT INTO ACTIVITY_CLASS (ACT_CODE, ACT_SOURCE_DOMAIN, ACT_CLASS, ACT_SUBCLASS, ACT_TITEL, ACT_DEFINITION,
                            ACT_EXAMPLES, ACT_SHOW_FIELD, ACT_PRODUCT_TYP_CODE, ACT_PRODUCT_TYP_STR, ACT_VALID, ACT_LANG)
VALUES ('SD1.1.2', 'SD1', 'SD1.1', 'Scooping', 'Scooping and weighing of powder', 'Small amounts are taken with a scoop and weighed.', 'Weighing pigments in a laboratory', NULL, 1, 'Powder', 0, 1);
INSERT INTO ACTIVITY_CLASS (ACT_CODE, ACT_SOURCE_DOMAIN, ACT_CLASS, ACT_SUBCLASS, ACT_TITEL, ACT_DEFINITION,
                            ACT_EXAMPLES, ACT_SHOW_FIELD, ACT_PRODUCT_TYP_CODE, ACT_PRODUCT_TYP_STR, ACT_VALID, ACT_LANG)
VALUES ('SD1.2', 'SD1', 'SD1.2', NULL, 'Spraying of powder coatings', 'Powder coatings are sprayed onto parts.', NULL, NULL, NULL, NULL, 0, 1);
INSERT INTO ACTIVITY_CLASS (ACT_CODE, ACT_SOURCE_DOMAIN, ACT_CLASS, ACT_SUBCLASS, ACT_TITEL, ACT_DEFINITION,
                            ACT_EXAMPLES, ACT_SHOW_FIELD, ACT_PRODUCT_TYP_CODE, ACT_PRODUCT_TYP_STR, ACT_VALID, ACT_LANG)
VALUES ('SD1.2.1', 'SD1', 'SD1.2', 'Electrostatic', 'Electrostatic powder spraying', 'Charged powder is sprayed onto earthed parts in a booth.', 'Coating of steel frames', '5070;5075', 1, 'Powder', 0, 1);
INSERT INTO ACTIVITY_CLASS (ACT_CODE, ACT_SOURCE_DOMAIN, ACT_CLASS, ACT_SUBCLASS, ACT_TITEL, ACT_DEFINITION,
                            ACT_EXAMPLES, ACT_SHOW_FIELD, ACT_PRODUCT_TYP_CODE, ACT_PRODUCT_TYP_STR, ACT_VALID, ACT_LANG)
VALUES ('SD2', 'SD2', NULL, NULL, 'Work on solid articles', 'Work that releases particles from solid articles.', NULL, NULL, NULL, NULL, 0, 1);
INSERT INTO ACTIVITY_CLASS (ACT_CODE, ACT_SOURCE_DOMAIN, ACT_CLASS, ACT_SUBCLASS, ACT_TITEL, ACT_DEFINITION,
                            ACT_EXAMPLES, ACT_SHOW_FIELD, ACT_PRODUCT_TYP_CODE, ACT_PRODUCT_TYP_STR, ACT_VALID, ACT_LANG)
VALUES ('SD2.1', 'SD2', 'SD2.1', NULL, 'Abrasive blasting', 'Surfaces are treated with a blasted abrasive.', NULL, NULL, NULL, NULL, 0, 1);
INSERT INTO ACTIVITY_CLASS (ACT_CODE, ACT_SOURCE_DOMAIN, ACT_CLASS, ACT_SUBCLASS, ACT_TITEL, ACT_DEFINITION,
                            ACT_EXAMPLES, ACT_SHOW_FIELD, ACT_PRODUCT_TYP_CODE, ACT_PRODUCT_TYP_STR, ACT_VALID, ACT_LANG)
VALUES ('SD2.1.1', 'SD2', 'SD2.1', 'Open blasting', 'Blasting of surfaces', 'An abrasive is blasted onto a surface with compressed air.', 'Removing paint from a steel bridge', '5077;5075;5076', 2, 'Solid article', 0, 1);
INSERT INTO ACTIVITY_CLASS (ACT_CODE, ACT_SOURCE_DOMAIN, ACT_CLASS, ACT_SUBCLASS, ACT_TITEL, ACT_DEFINITION,
                            ACT_EXAMPLES, ACT_SHOW_FIELD, ACT_PRODUCT_TYP_CODE, ACT_PRODUCT_TYP_STR, ACT_VALID, ACT_LANG)
VALUES ('SD3', 'SD3', NULL, NULL, 'Handling of liquids and suspensions', 'Work with liquids that hold particles.', NULL, NULL, NULL, NULL, 0, 1);
INSERT INTO ACTIVITY_CLASS (ACT_CODE, ACT_SOURCE_DOMAIN, ACT_CLASS, ACT_SUBCLASS, ACT_TITEL, ACT_DEFINITION,
                            ACT_EXAMPLES, ACT_SHOW_FIELD, ACT_PRODUCT_TYP_CODE, ACT_PRODUCT_TYP_STR, ACT_VALID, ACT_LANG)
VALUES ('SD3.1', 'SD3', 'SD3.1', NULL, 'Mixing', 'Liquids or suspensions are mixed.', NULL, NULL, NULL, NULL, 0, 1);
INSERT INTO ACTIVITY_CLASS (ACT_CODE, ACT_SOURCE_DOMAIN, ACT_CLASS, ACT_SUBCLASS, ACT_TITEL, ACT_DEFINITION,
                            ACT_EXAMPLES, ACT_SHOW_FIELD, ACT_PRODUCT_TYP_CODE, ACT_PRODUCT_TYP_STR, ACT_VALID, ACT_LANG)
VALUES ('SD3.1.1', 'SD3', 'SD3.1', 'Stirring', 'Stirring of a suspension', 'A suspension is stirred in an open vessel.', 'Stirring a pigment paste', '5080', 3, 'Suspension', 0, 1);
INSERT INTO ACTIVITY_CLASS (ACT_CODE, ACT_SOURCE_DOMAIN, ACT_CLASS, ACT_SUBCLASS, ACT_TITEL, ACT_DEFINITION,
                            ACT_EXAMPLES, ACT_SHOW_FIELD, ACT_PRODUCT_TYP_CODE, ACT_PRODUCT_TYP_STR, ACT_VALID, ACT_LANG)
VALUES ('SD3.1.2', 'SD3', 'SD3.1', 'Tank loading', 'Loading of tanks', 'A tank is filled from drums or a line.', 'Filling a mixing tank from drums', '5071', NULL, NULL, 0, 1);

-- ---------------------------------------------------------------------------
-- Analytical methods, written for the demo: grouping rows (AC_HEADER 0) and
-- methods; one with a method document, one without long title, and one row
-- that repeats every level of the row before (it adds no node).
-- ---------------------------------------------------------------------------
INSERT INTO ANALYTICAL_CLASS (AC_RID, AC_CODE, AC_LEVEL, AC_SORT, AC_HEADER, AC_LEV1_GROUP, AC_LEV2_TECH,
                              AC_LEV3_METH, AC_LEV4_VERSION, AC_SHORT, AC_TITEL, AC_TITEL_LONG, AC_SOP_LINK,
                              AC_VALID, AC_LANG)
VALUES ('AC100', 5100, 1, 10, 0, 'GRAV', NULL, NULL, NULL, NULL, 'Gravimetric methods', NULL, NULL, 0, 1);
INSERT INTO ANALYTICAL_CLASS (AC_RID, AC_CODE, AC_LEVEL, AC_SORT, AC_HEADER, AC_LEV1_GROUP, AC_LEV2_TECH,
                              AC_LEV3_METH, AC_LEV4_VERSION, AC_SHORT, AC_TITEL, AC_TITEL_LONG, AC_SOP_LINK,
                              AC_VALID, AC_LANG)
VALUES ('AC110', 5110, 2, 10, 0, 'GRAV', 'FILTER', NULL, NULL, NULL, 'Weighing of filters', NULL, NULL, 0, 1);
INSERT INTO ANALYTICAL_CLASS (AC_RID, AC_CODE, AC_LEVEL, AC_SORT, AC_HEADER, AC_LEV1_GROUP, AC_LEV2_TECH,
                              AC_LEV3_METH, AC_LEV4_VERSION, AC_SHORT, AC_TITEL, AC_TITEL_LONG, AC_SOP_LINK,
                              AC_VALID, AC_LANG)
VALUES ('AC111', 5111, 3, 10, 1, 'GRAV', 'FILTER', 'INHAL', NULL, 'GRAV-I', 'Inhalable dust by filter weighing', 'Inhalable dust fraction, weighed on the filter before and after sampling', 'D:\SOP\m1.pdf', 0, 1);
INSERT INTO ANALYTICAL_CLASS (AC_RID, AC_CODE, AC_LEVEL, AC_SORT, AC_HEADER, AC_LEV1_GROUP, AC_LEV2_TECH,
                              AC_LEV3_METH, AC_LEV4_VERSION, AC_SHORT, AC_TITEL, AC_TITEL_LONG, AC_SOP_LINK,
                              AC_VALID, AC_LANG)
VALUES ('AC112', 5112, 3, 20, 1, 'GRAV', 'FILTER', 'RESP', NULL, 'GRAV-R', 'Respirable dust by filter weighing', NULL, NULL, 0, 1);
INSERT INTO ANALYTICAL_CLASS (AC_RID, AC_CODE, AC_LEVEL, AC_SORT, AC_HEADER, AC_LEV1_GROUP, AC_LEV2_TECH,
                              AC_LEV3_METH, AC_LEV4_VERSION, AC_SHORT, AC_TITEL, AC_TITEL_LONG, AC_SOP_LINK,
                              AC_VALID, AC_LANG)
VALUES ('AC200', 5200, 1, 20, 0, 'MICRO', NULL, NULL, NULL, NULL, 'Microscopy', NULL, NULL, 0, 1);
INSERT INTO ANALYTICAL_CLASS (AC_RID, AC_CODE, AC_LEVEL, AC_SORT, AC_HEADER, AC_LEV1_GROUP, AC_LEV2_TECH,
                              AC_LEV3_METH, AC_LEV4_VERSION, AC_SHORT, AC_TITEL, AC_TITEL_LONG, AC_SOP_LINK,
                              AC_VALID, AC_LANG)
VALUES ('AC210', 5210, 2, 10, 0, 'MICRO', 'SEM', NULL, NULL, NULL, 'Scanning electron microscopy', NULL, NULL, 0, 1);
INSERT INTO ANALYTICAL_CLASS (AC_RID, AC_CODE, AC_LEVEL, AC_SORT, AC_HEADER, AC_LEV1_GROUP, AC_LEV2_TECH,
                              AC_LEV3_METH, AC_LEV4_VERSION, AC_SHORT, AC_TITEL, AC_TITEL_LONG, AC_SOP_LINK,
                              AC_VALID, AC_LANG)
VALUES ('AC211', 5211, 3, 10, 1, 'MICRO', 'SEM', 'COUNT', NULL, 'SEM-C', 'Particle count by electron microscopy', 'Count and size of particles on a filter by scanning electron microscopy', 'sem count.pdf', 0, 1);
INSERT INTO ANALYTICAL_CLASS (AC_RID, AC_CODE, AC_LEVEL, AC_SORT, AC_HEADER, AC_LEV1_GROUP, AC_LEV2_TECH,
                              AC_LEV3_METH, AC_LEV4_VERSION, AC_SHORT, AC_TITEL, AC_TITEL_LONG, AC_SOP_LINK,
                              AC_VALID, AC_LANG)
VALUES ('AC212', 5212, 4, 10, 1, 'MICRO', 'SEM', 'COUNT', 'V2', 'SEM-C2', 'Particle count by electron microscopy, version 2', NULL, NULL, 0, 1);
INSERT INTO ANALYTICAL_CLASS (AC_RID, AC_CODE, AC_LEVEL, AC_SORT, AC_HEADER, AC_LEV1_GROUP, AC_LEV2_TECH,
                              AC_LEV3_METH, AC_LEV4_VERSION, AC_SHORT, AC_TITEL, AC_TITEL_LONG, AC_SOP_LINK,
                              AC_VALID, AC_LANG)
VALUES ('AC213', 5213, 4, 20, 1, 'MICRO', 'SEM', 'COUNT', 'V2', 'SEM-C2X', 'Same levels as the row before', NULL, NULL, 0, 1);

-- ---------------------------------------------------------------------------
-- Value descriptions, written for the demo: grouping rows and tickable
-- entries (VDE_HEADER 1) with sort numbers 30, 10, 20 and colours; one entry
-- without long title, one without short title.
-- ---------------------------------------------------------------------------
INSERT INTO VDE_CLASS (VDE_RID, VDE_CODE, VDE_LEVEL, VDE_SORT, VDE_COLOR, VDE_HEADER, VDE_LEV1_GROUP,
                       VDE_LEV2_SUBGROUP, VDE_LEV3_DESCRIPT, VDE_SHORT, VDE_TITEL, VDE_TITEL_LONG, VDE_VALID, VDE_LANG)
VALUES ('VDE1', 1000, 1, 10, NULL, 0, 'PART', NULL, NULL, NULL, 'Particle measures', NULL, 0, 1);
INSERT INTO VDE_CLASS (VDE_RID, VDE_CODE, VDE_LEVEL, VDE_SORT, VDE_COLOR, VDE_HEADER, VDE_LEV1_GROUP,
                       VDE_LEV2_SUBGROUP, VDE_LEV3_DESCRIPT, VDE_SHORT, VDE_TITEL, VDE_TITEL_LONG, VDE_VALID, VDE_LANG)
VALUES ('VDE11', 1010, 2, 10, NULL, 0, 'PART', 'MASS', NULL, NULL, 'Mass concentrations', NULL, 0, 1);
INSERT INTO VDE_CLASS (VDE_RID, VDE_CODE, VDE_LEVEL, VDE_SORT, VDE_COLOR, VDE_HEADER, VDE_LEV1_GROUP,
                       VDE_LEV2_SUBGROUP, VDE_LEV3_DESCRIPT, VDE_SHORT, VDE_TITEL, VDE_TITEL_LONG, VDE_VALID, VDE_LANG)
VALUES ('VDE111', 1011, 3, 30, 255, 1, 'PART', 'MASS', 'INHAL', 'E', 'Inhalable fraction', 'Inhalable dust fraction (mass concentration)', 0, 1);
INSERT INTO VDE_CLASS (VDE_RID, VDE_CODE, VDE_LEVEL, VDE_SORT, VDE_COLOR, VDE_HEADER, VDE_LEV1_GROUP,
                       VDE_LEV2_SUBGROUP, VDE_LEV3_DESCRIPT, VDE_SHORT, VDE_TITEL, VDE_TITEL_LONG, VDE_VALID, VDE_LANG)
VALUES ('VDE112', 1012, 3, 10, 32768, 1, 'PART', 'MASS', 'RESP', 'A', 'Respirable fraction', NULL, 0, 1);
INSERT INTO VDE_CLASS (VDE_RID, VDE_CODE, VDE_LEVEL, VDE_SORT, VDE_COLOR, VDE_HEADER, VDE_LEV1_GROUP,
                       VDE_LEV2_SUBGROUP, VDE_LEV3_DESCRIPT, VDE_SHORT, VDE_TITEL, VDE_TITEL_LONG, VDE_VALID, VDE_LANG)
VALUES ('VDE12', 1020, 2, 20, NULL, 0, 'PART', 'NUMBER', NULL, NULL, 'Number concentrations', NULL, 0, 1);
INSERT INTO VDE_CLASS (VDE_RID, VDE_CODE, VDE_LEVEL, VDE_SORT, VDE_COLOR, VDE_HEADER, VDE_LEV1_GROUP,
                       VDE_LEV2_SUBGROUP, VDE_LEV3_DESCRIPT, VDE_SHORT, VDE_TITEL, VDE_TITEL_LONG, VDE_VALID, VDE_LANG)
VALUES ('VDE121', 1021, 3, 20, 16711680, 1, 'PART', 'NUMBER', 'PNC', 'PNC', 'Particle number concentration', 'Number of particles per cubic centimetre', 0, 1);
INSERT INTO VDE_CLASS (VDE_RID, VDE_CODE, VDE_LEVEL, VDE_SORT, VDE_COLOR, VDE_HEADER, VDE_LEV1_GROUP,
                       VDE_LEV2_SUBGROUP, VDE_LEV3_DESCRIPT, VDE_SHORT, VDE_TITEL, VDE_TITEL_LONG, VDE_VALID, VDE_LANG)
VALUES ('VDE2', 2000, 1, 20, NULL, 0, 'SUBST', NULL, NULL, NULL, 'Substances', NULL, 0, 1);
INSERT INTO VDE_CLASS (VDE_RID, VDE_CODE, VDE_LEVEL, VDE_SORT, VDE_COLOR, VDE_HEADER, VDE_LEV1_GROUP,
                       VDE_LEV2_SUBGROUP, VDE_LEV3_DESCRIPT, VDE_SHORT, VDE_TITEL, VDE_TITEL_LONG, VDE_VALID, VDE_LANG)
VALUES ('VDE21', 2010, 2, 40, 8421504, 1, 'SUBST', 'TIO2', NULL, ' ', 'Titanium dioxide', 'Titanium dioxide (mass concentration)', 0, 1);

-- ---------------------------------------------------------------------------
-- Texts of the pickers: labels and buttons (group 80000), the search boxes
-- and the take-over message (group 90000).
-- ---------------------------------------------------------------------------
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80039, 1, 'Key', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80040, 1, 'Title', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80043, 1, 'Definition', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80044, 1, 'Tasks include', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80045, 1, 'Included occupations', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80046, 1, 'Excluded occupations', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80047, 1, 'Notes', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80050, 1, 'Examples', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80111, 1, 'Information', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80117, 1, 'Short title', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80118, 1, 'Group', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90016, 1, 'Search', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90017, 1, 'Search for:', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90018, 1, 'was not found.', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90019, 1, 'Search upwards', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90020, 1, 'Search downwards', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90056, 1, 'Please choose an entry that can be taken over.', NULL, 0, NULL);
