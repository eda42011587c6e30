// main window definition
