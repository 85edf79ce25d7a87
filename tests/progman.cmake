# The program-group service: command texts, desktop entries, the freedesktop link and its fake.
vornaxel_add_test(NAME progman_tests SOURCES ProgmanCommandTest.cpp ProgmanLinkTest.cpp
    DEPENDS platform_progman Qt6::Core NO_PRETTY_VALUES)
