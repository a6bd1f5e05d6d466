# Reading portable stations' place notes, per contact, beside the listing of
# the same day in the headless window.
add_executable(place_notes_bench PlaceNotesBench.cpp)
target_link_libraries(place_notes_bench PRIVATE tokoroya_window_support tokoroya_places benchmark::benchmark
    tokoroya_warnings)
add_dependencies(benchmarks place_notes_bench)
add_test(NAME place_notes_bench COMMAND place_notes_bench --benchmark_min_time=0.001)
set_tests_properties(place_notes_bench PROPERTIES ENVIRONMENT TOKOROYA_BENCH_TINY=1 LABELS bench)
