# A fresh venv over the system's site packages (NumPy, SciPy, pytest from
# the distribution), and the built wheel installed in it with pip, offline.
# cmake -DPYTHON=<python> -DVENV=<dir> -DWHEEL_NAME_FILE=<file> -P install_wheel.cmake
file(READ ${WHEEL_NAME_FILE} wheel)
string(STRIP "${wheel}" wheel)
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
