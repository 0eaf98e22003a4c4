int cmd_render_placeholder;
