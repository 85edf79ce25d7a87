# Table access: the dBASE and Paradox readers against shapelib, pxlib and python3-dbf, the text
# forms, the table interface, damaged files and the sample tables.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SHAPELIB REQUIRED IMPORTED_TARGET shapelib)
pkg_check_modules(PXLIB REQUIRED IMPORTED_TARGET pxlib)

# python3-dbf is a Debian package: look for the system interpreter first, which sees it.
find_program(TABLES_PYTHON3 NAMES python3 PATHS /usr/bin /bin NO_DEFAULT_PATH)
if(NOT TABLES_PYTHON3)
    find_program(TABLES_PYTHON3 NAMES python3)
endif()
set(TABLES_PYTHON3_DBF "")
if(TABLES_PYTHON3)
    execute_process(COMMAND ${TABLES_PYTHON3} -c "import dbf" RESULT_VARIABLE dbf_missing
                    OUTPUT_QUIET ERROR_QUIET)
    if(dbf_missing EQUAL 0)
        set(TABLES_PYTHON3_DBF ${TABLES_PYTHON3})
    endif()
endif()
if(NOT TABLES_PYTHON3_DBF)
    message(WARNING "python3 with python3-dbf not found: the dBASE memo oracle tests will fail")
endif()

include(${CMAKE_SOURCE_DIR}/tests/support/tables/fixtures.cmake)

vornaxel_add_test(NAME tables_tests
    SOURCES FieldBytesTest.cpp CutShortTableTest.cpp TableCorruptionTest.cpp TableDbfOracleTest.cpp
            TableInterfaceTest.cpp TableParadoxOracleTest.cpp TableSamplesTest.cpp
            TableTextFormTest.cpp TableCodePageTest.cpp TableMemoFileTest.cpp
    DEPENDS platform_tables tables_fixtures PkgConfig::SHAPELIB PkgConfig::PXLIB
    DEFINITIONS
        TABLES_PYTHON3="${TABLES_PYTHON3}"
        TABLES_PYTHON3_DBF="${TABLES_PYTHON3_DBF}"
        TABLES_FIXTURE_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/support/tables/make_dbf_fixtures.py"
        TABLES_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples"
        TABLES_SAMPLES_SCRIPT="${CMAKE_SOURCE_DIR}/scripts/make-samples.py")
