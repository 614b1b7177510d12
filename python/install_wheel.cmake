# A fresh venv over the system's site packages (NumPy, SciPy, pytest from
# the distribution), and edgekit installed in it with pip, offline: the built
# wheel, or with SOURCE the checkout itself, as a user's `pip install .`
# does (pip then runs python/build_backend.py).
# cmake -DPYTHON=<python> -DVENV=<dir> (-DWHEEL_NAME_FILE=<file> | -DSOURCE=<dir>)
#       -P install_wheel.cmake
if(SOURCE)
  set(wheel ${SOURCE})
else()
  file(READ ${WHEEL_NAME_FILE} wheel)
  string(STRIP "${wheel}" wheel)
endif()
file(REMOVE_RECURSE ${VENV})
execute_process(COMMAND ${PYTHON} -m venv --system-site-packages ${VENV} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${PYTHON} -m venv failed (python3-venv)")
endif()
if(WIN32)
  set(venv_python ${VENV}/Scripts/python.exe)
else()
  set(venv_python ${VENV}/bin/python)
endif()
execute_process(COMMAND ${venv_python} -m pip install --no-index --no-deps --quiet
                        --disable-pip-version-check ${wheel}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "pip could not install ${wheel}")
endif()
execute_process(COMMAND ${venv_python} -c "import edgekit, sys; print(edgekit.__file__)"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the installed wheel does not import")
endif()
