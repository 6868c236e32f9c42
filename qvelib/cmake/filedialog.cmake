# The file dialogs run the platform's helper program; their tests start it.
if(TARGET trovdateiwahl)
  trovwin_test_needs(files trovdateiwahl)
endif()
