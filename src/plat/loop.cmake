# The loop and the workers are part of the dependency-free core `plat` (no window system).
target_sources(plat PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Shared.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SharedBytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StepWord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Channel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorkerClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Worker.cpp
)
