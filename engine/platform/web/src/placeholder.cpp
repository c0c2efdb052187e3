namespace eng::web {}
